// DevQueryPrintEx on the demo printer in a scratch spool store: each check
// in its order, with the reason text exactly as the spooler receives it,
// and the reason cut to the spooler's buffer.
#include "query/job_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "devmode/devmode.h"
#include "tests/query/query_fixture.h"

namespace {

using namespace psui::test::query;

// A public-only devmode of the current generation naming the given fields.
DRVDEVMODE JobDevmode(DWORD fields) {
    DRVDEVMODE dm{};
    dm.dmPublic.dmSize = sizeof(DEVMODEW);
    dm.dmPublic.dmSpecVersion = DM_SPECVERSION;
    dm.dmPublic.dmDriverVersion = DRIVER_VERSION;
    dm.dmPublic.dmFields = fields;
    return dm;
}

DRVDEVMODE LetterFrom(SHORT source) {
    DRVDEVMODE dm = JobDevmode(DM_PAPERSIZE | DM_DEFAULTSOURCE);
    dm.dmPublic.dmPaperSize = DMPAPER_LETTER;
    dm.dmPublic.dmDefaultSource = source;
    return dm;
}

struct Answer {
    BOOL accepted;
    std::u16string reason;
    DWORD cchNeeded;
};

Answer Ask(HANDLE hPrinter, const DEVMODEW* pdm, DWORD cchBuffer = 256) {
    std::vector<WCHAR> buffer(cchBuffer + 1, 0xBEEF);
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, hPrinter, pdm, buffer.data(), cchBuffer, 0};
    Answer answer{DevQueryPrintEx(&info), {}, info.cchNeeded};
    if (!answer.accepted) answer.reason = buffer.data();
    EXPECT_EQ(buffer[cchBuffer], 0xBEEF) << "wrote past cchErrorStr";
    return answer;
}

// A stored form-to-tray table: (tray, form) entries, each the form's only tray.
void StoreFormTrayTable(HANDLE hPrinter,
                        const std::vector<std::pair<std::u16string, std::u16string>>& entries) {
    std::vector<WCHAR> table(1, 0);
    for (const auto& [tray, form] : entries) {
        table.insert(table.end(), tray.begin(), tray.end());
        table.push_back(0);
        table.insert(table.end(), form.begin(), form.end());
        table.push_back(0);
        table.push_back(0);  // printer form name, always empty
        table.push_back(1);  // the form's default tray
    }
    table.push_back(0);
    DWORD cb = static_cast<DWORD>(table.size() * sizeof(WCHAR));
    table[0] = static_cast<WCHAR>(cb);
    ASSERT_EQ(SetPrinterDataW(hPrinter, u"TrayFormSize", REG_DWORD, reinterpret_cast<const BYTE*>(&cb), 4),
              ERROR_SUCCESS);
    ASSERT_EQ(SetPrinterDataW(hPrinter, u"TrayFormTable", REG_BINARY,
                              reinterpret_cast<const BYTE*>(table.data()), cb),
              ERROR_SUCCESS);
}

class JobCheck : public ::testing::Test {
protected:
    ScratchPrinter printer_{ReadFile(psui::test::SamplePpd())};
};

TEST_F(JobCheck, ChecksInOrderWithTheirReasons) {
    struct Case {
        const char* what;
        std::function<DRVDEVMODE()> devmode;
        const char16_t* reason;  // null: accepted
    } cases[] = {
        {"Letter from automatic selection", [] { return LetterFrom(DMBIN_FORMSOURCE); }, nullptr},
        {"A4 by name",
         [] {
             DRVDEVMODE dm = JobDevmode(DM_FORMNAME);
             std::u16string name = u"A4";
             std::copy(name.begin(), name.end(), dm.dmPublic.dmFormName);
             return dm;
         },
         nullptr},
        {"a paper number past the forms database",
         [] {
             DRVDEVMODE dm = JobDevmode(DM_PAPERSIZE);
             dm.dmPublic.dmPaperSize = 500;
             return dm;
         },
         u"Paper not loaded in the device"},
        {"a record of no known generation",
         [] {
             DRVDEVMODE dm = LetterFrom(DMBIN_FORMSOURCE);
             dm.dmPublic.dmSize = 100;
             dm.dmPublic.dmSpecVersion = 0;
             return dm;
         },
         u"Invalid DEVMODE structure."},
        {"a custom size no page size holds",
         [] {
             DRVDEVMODE dm = JobDevmode(DM_PAPERLENGTH | DM_PAPERWIDTH);
             dm.dmPublic.dmPaperWidth = 2170;  // 1.1 mm wider than Letter, narrower than nothing larger
             dm.dmPublic.dmPaperLength = 2794;
             return dm;
         },
         u"Invalid custom paper size"},
        {"a custom size matching Letter within a millimetre",
         [] {
             DRVDEVMODE dm = JobDevmode(DM_PAPERLENGTH | DM_PAPERWIDTH);
             dm.dmPublic.dmPaperWidth = 2160;
             dm.dmPublic.dmPaperLength = 2794;
             return dm;
         },
         nullptr},
        {"duplex without the duplex unit installed",
         [] {
             DRVDEVMODE dm = LetterFrom(DMBIN_FORMSOURCE);
             dm.dmPublic.dmFields |= DM_DUPLEX;
             dm.dmPublic.dmDuplex = DMDUP_VERTICAL;
             return dm;
         },
         u"Conflicting printer feature selection"},
        {"Letter by manual feed", [] { return LetterFrom(DMBIN_MANUAL); }, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DRVDEVMODE dm = c.devmode();
        Answer answer = Ask(printer_.handle(), &dm.dmPublic);
        if (c.reason == nullptr) {
            EXPECT_TRUE(answer.accepted) << std::string(answer.reason.begin(), answer.reason.end());
        } else {
            EXPECT_FALSE(answer.accepted);
            EXPECT_EQ(answer.reason, c.reason);
            EXPECT_EQ(answer.cchNeeded, std::char_traits<char16_t>::length(c.reason) + 1);
        }
    }
}

TEST_F(JobCheck, FormMustBeInTheRequestedTray) {
    // Letter is loaded in the multipurpose tray (the first input slot) only.
    StoreFormTrayTable(printer_.handle(), {{u"Multipurpose Tray", u"Letter"}});
    struct Case {
        SHORT source;
        const char16_t* reason;
    } cases[] = {
        {DMBIN_USER + 1, u"Letter not loaded in tray Tray 2"},
        {DMBIN_USER, nullptr},
        {DMBIN_FORMSOURCE, nullptr},  // any tray holding the form will do
        {DMBIN_MANUAL, nullptr},      // manual feed skips the table
        {DMBIN_USER + 40, nullptr},   // no such slot: any tray
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        DRVDEVMODE dm = LetterFrom(c.source);
        Answer answer = Ask(printer_.handle(), &dm.dmPublic);
        EXPECT_EQ(answer.accepted, c.reason == nullptr);
        EXPECT_EQ(answer.reason, c.reason ? c.reason : u"");
    }

    // A4 is in no tray at all.
    DRVDEVMODE a4 = LetterFrom(DMBIN_FORMSOURCE);
    a4.dmPublic.dmPaperSize = DMPAPER_A4;
    EXPECT_EQ(Ask(printer_.handle(), &a4.dmPublic).reason, u"A4 not loaded in tray ");
}

TEST_F(JobCheck, ReasonIsCutToTheSpoolersBuffer) {
    DRVDEVMODE dm = JobDevmode(DM_PAPERSIZE);
    dm.dmPublic.dmPaperSize = 500;
    const std::u16string full = u"Paper not loaded in the device";
    Answer answer = Ask(printer_.handle(), &dm.dmPublic, 10);
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(answer.reason, full.substr(0, 9));
    EXPECT_EQ(answer.cchNeeded, full.size() + 1);

    // No buffer at all: only the needed length.
    DEVQUERYPRINT_INFO info{sizeof(DEVQUERYPRINT_INFO), 1, printer_.handle(), &dm.dmPublic, nullptr, 0, 0};
    EXPECT_FALSE(DevQueryPrintEx(&info));
    EXPECT_EQ(info.cchNeeded, full.size() + 1);
}

TEST_F(JobCheck, JobWithoutDevmodeIsAcceptedUnread) {
    // Not even the printer is looked at.
    EXPECT_TRUE(Ask(nullptr, nullptr).accepted);
    EXPECT_FALSE(DevQueryPrintEx(nullptr));
}

TEST(JobCheckManualFeed, FormTheManualFeedCannotTake) {
    // A printer whose only page size is A5: Letter cannot be fed by hand.
    ScratchPrinter printer(Ppd(R"(*OpenUI *PageSize: PickOne
*DefaultPageSize: A5
*PageSize A5: "a5"
*CloseUI: *PageSize
*PaperDimension A5: "420 595"
*ImageableArea A5: "18 18 402 577"
)"));
    DRVDEVMODE manual = LetterFrom(DMBIN_MANUAL);
    EXPECT_EQ(Ask(printer.handle(), &manual.dmPublic).reason, u"Paper size not supported on the device");
    DRVDEVMODE envelope = LetterFrom(DMBIN_ENVMANUAL);
    EXPECT_EQ(Ask(printer.handle(), &envelope.dmPublic).reason, u"Paper size not supported on the device");
    DRVDEVMODE a5 = JobDevmode(DM_FORMNAME | DM_DEFAULTSOURCE);
    std::u16string name = u"A5";
    std::copy(name.begin(), name.end(), a5.dmPublic.dmFormName);
    a5.dmPublic.dmDefaultSource = DMBIN_MANUAL;
    EXPECT_TRUE(Ask(printer.handle(), &a5.dmPublic).accepted);
}

TEST(JobCheckFeatures, MoreFeaturesThanSelectionBytes) {
    // 70 document and 70 installable features: past the 64 selections the
    // devmode and the printer data hold, features keep no selection, and the
    // constraint check reads nothing past either record.
    std::string body(kPageSizes);
    for (int i = 0; i < 70; ++i) {
        std::string n = std::to_string(i);
        body += "*OpenUI *Doc" + n + ": PickOne\n*DefaultDoc" + n + ": A\n*Doc" + n + " A: \"a\"\n*Doc" + n +
                " B: \"b\"\n*CloseUI: *Doc" + n + "\n";
    }
    body += "*OpenGroup: InstallableOptions\n";
    for (int i = 0; i < 70; ++i) {
        std::string n = std::to_string(i);
        body += "*OpenUI *Opt" + n + ": Boolean\n*DefaultOpt" + n + ": False\n*Opt" + n +
                " True: \"\"\n*Opt" + n + " False: \"\"\n*CloseUI: *Opt" + n + "\n";
    }
    body += "*CloseGroup: InstallableOptions\n";
    body += "*UIConstraints: *Opt3 False *Doc2 A\n*UIConstraints: *Opt69 False *Doc69 A\n";
    ScratchPrinter printer(Ppd(body));
    DRVDEVMODE dm = LetterFrom(DMBIN_FORMSOURCE);
    // Doc2's default A is ruled out while Opt3 is not installed.
    EXPECT_EQ(Ask(printer.handle(), &dm.dmPublic).reason, u"Conflicting printer feature selection");
}

TEST_F(JobCheck, MissingPpdIsTheReason) {
    std::filesystem::path ppd = printer_.DataFile();
    std::filesystem::remove(ppd);
    std::filesystem::remove(std::filesystem::path(ppd).replace_extension(".BPD"));
    DRVDEVMODE dm = LetterFrom(DMBIN_FORMSOURCE);
    Answer answer = Ask(printer_.handle(), &dm.dmPublic);
    EXPECT_FALSE(answer.accepted);
    EXPECT_EQ(answer.reason, u"Couldn't load printer description file");
}

}  // namespace
