// Laying out a spooler record and its strings in one caller buffer. A record
// is packed twice: first without a buffer to learn the size the caller needs,
// then into the caller's buffer once it is known to be large enough.
#pragma once

#include "platform/wintypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace psui::platform::spooler {

class Packer {
public:
    // `buffer` null counts only. `fixed` bytes at the start hold the records.
    Packer(BYTE* buffer, std::size_t fixed) : buffer_(buffer), cursor_(fixed) {}

    // Copies a string with its terminator; a missing string stays null.
    PWSTR OptionalString(const std::optional<std::u16string>& text) {
        if (!text) return nullptr;
        return String(*text);
    }
    PWSTR String(std::u16string_view text) {
        Align(alignof(WCHAR));
        std::size_t bytes = (text.size() + 1) * sizeof(WCHAR);
        PWSTR out = nullptr;
        if (buffer_ != nullptr) {
            out = reinterpret_cast<PWSTR>(buffer_ + cursor_);
            std::memcpy(out, text.data(), text.size() * sizeof(WCHAR));
            out[text.size()] = 0;
        }
        cursor_ += bytes;
        return out;
    }
    // Copies a block, aligned for the record it holds.
    void* Blob(std::span<const std::uint8_t> bytes, std::size_t align) {
        Align(align);
        void* out = nullptr;
        if (buffer_ != nullptr) {
            out = buffer_ + cursor_;
            if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
        }
        cursor_ += bytes.size();
        return out;
    }
    std::size_t size() const { return cursor_; }

private:
    void Align(std::size_t align) { cursor_ = (cursor_ + align - 1) / align * align; }
    BYTE* buffer_;
    std::size_t cursor_;
};

// The size-first protocol around a pack function `pack(Packer&, bool fill)`:
// counts, reports the size, and fills only when the buffer is large enough.
// Returns FALSE with ERROR_INSUFFICIENT_BUFFER when it is not.
template <typename F>
BOOL PackInto(BYTE* buffer, DWORD cbBuf, DWORD* pcbNeeded, std::size_t fixed, F&& pack) {
    Packer counter(nullptr, fixed);
    pack(counter, false);
    if (counter.size() > 0xFFFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *pcbNeeded = static_cast<DWORD>(counter.size());
    if (buffer == nullptr || cbBuf < counter.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memset(buffer, 0, counter.size());
    Packer filler(buffer, fixed);
    pack(filler, true);
    return TRUE;
}

}  // namespace psui::platform::spooler
