// The forms a printer adds on `psui printer add`, as a user meets them: every
// page size can be chosen under a form name of its own, and one PPD can't
// fill the forms database that all printers share.
#include "tests/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

using nlohmann::json;

class PrinterForms : public ::testing::Test {
protected:
    psui::test::CommandResult Psui(const std::string& args) const {
        return psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" +
                                      (dir_.path() / "spool").string() + "' " + args + " 2>&1");
    }
    std::string Write(const char* name, const std::string& text) const {
        const std::string path = (dir_.path() / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The printer forms of the forms database: name -> width in micrometres.
    std::map<std::string, long> PrinterFormWidths() const {
        std::map<std::string, long> widths;
        for (const json& f : json::parse(Psui("forms list --json").out))
            if (f["Flags"] == 2) widths[f["pName"].get<std::string>()] = f["Size"]["cx"].get<long>();
        return widths;
    }

    psui::test::TempDir dir_;
};

std::string PageSizesPpd(const std::vector<std::tuple<std::string, std::string, int, int>>& sizes) {
    std::string text = "*PPD-Adobe: \"4.3\"\n*NickName: \"Sizes\"\n*OpenUI *PageSize/Page Size: PickOne\n"
                       "*DefaultPageSize: " + std::get<0>(sizes[0]) + "\n";
    std::string dims;
    for (const auto& [keyword, translation, w, h] : sizes) {
        const std::string wh = std::to_string(w) + " " + std::to_string(h);
        text += "*PageSize " + keyword + "/" + translation + ": \"<</PageSize[" + wh + "]>>setpagedevice\"\n";
        dims += "*PaperDimension " + keyword + ": \"" + wh + "\"\n*ImageableArea " + keyword + ": \"0 0 " + wh + "\"\n";
    }
    return text + "*CloseUI: *PageSize\n" + dims;
}

// Two translations alike in their first 31 characters, and two alike
// altogether: each page size gets a form of its own, chosen on the sheet
// and listed by DC_PAPERNAMES at its own size.
TEST_F(PrinterForms, EveryPageSizeHasAFormNameOfItsOwn) {
    const std::string ppd = Write("sizes.ppd", PageSizesPpd({{"Letter", "Letter", 612, 792},
                                                            {"LongA", "Extra Wide Architectural Sheet Size A Landscape", 700, 500},
                                                            {"LongB", "Extra Wide Architectural Sheet Size A Portrait", 500, 700},
                                                            {"PostcardJ", "Postcard", 283, 420},
                                                            {"PostcardD", "Postcard", 420, 567}}));
    ASSERT_EQ(Psui("printer add Sizes --ppd '" + ppd + "'").status, 0);
    const std::map<std::string, long> widths = PrinterFormWidths();
    const std::map<std::string, long> expected{{"Extra Wide Architectural Sheet ", 246944},
                                               {"LongB", 176388},
                                               {"Postcard", 99836},
                                               {"PostcardD", 148166}};
    EXPECT_EQ(widths, expected);

    const std::string names = Psui("caps Sizes DC_PAPERNAMES").out;
    for (const auto& [name, width] : expected) EXPECT_NE(names.find("  " + name + "\n"), std::string::npos) << name;
    for (const auto& [name, width] : expected) {
        SCOPED_TRACE(name);
        const std::string out = (dir_.path() / "out.dm").string();
        psui::test::CommandResult run = Psui("sheet document Sizes --script '" +
                                             Write("s.txt", "select \"Paper Size\" \"" + name + "\"\npress ok\n") +
                                             "' -o '" + out + "'");
        ASSERT_EQ(run.status, 0) << run.out;
        json decoded = json::parse(Psui("devmode show --json '" + out + "'").out);
        EXPECT_EQ(decoded["public"]["dmFormName"], name);
        EXPECT_EQ(decoded["public"]["dmPaperWidth"], width / 100);
    }
}

// A PPD with 65,500 page sizes: the printer adds a bounded number of forms,
// says how many it left out, and the forms database keeps room for others.
TEST_F(PrinterForms, OnePrinterCantFillTheFormsDatabase) {
    std::vector<std::tuple<std::string, std::string, int, int>> sizes;
    for (int i = 0; i < 65500; ++i)
        sizes.emplace_back("S" + std::to_string(i), "Size " + std::to_string(i), 100 + i % 500, 200 + i / 500);
    const std::string ppd = Write("many.ppd", PageSizesPpd(sizes));
    const auto start = std::chrono::steady_clock::now();
    psui::test::CommandResult added = Psui("printer add Many --ppd '" + ppd + "'");
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(added.status, 0) << added.out;
    EXPECT_NE(added.out.find("64500 of its page sizes got no form: one printer adds at most 1000"),
              std::string::npos)
        << added.out;
    EXPECT_EQ(PrinterFormWidths().size(), 1000u);
    EXPECT_LT(seconds, 5.0) << "printer add stays quick";

    EXPECT_EQ(Psui("forms add Later --size 100x150mm").status, 0);
    const std::string other = Write("other.ppd", PageSizesPpd({{"Card", "Index Card", 300, 400}}));
    ASSERT_EQ(Psui("printer add Other --ppd '" + other + "'").status, 0);
    EXPECT_EQ(PrinterFormWidths().count("Index Card"), 1u);
}

}  // namespace
