// The PPD's own features on the document sheet, as a user reaches them
// through psui: a finisher whose stapling, hole punch and paper type are
// generic features (two of them in an *OpenGroup), constrained against the
// paper source both ways and against each other. The listed tree, the
// Conflicts dialog on change with each answer, the check on OK, and the
// aFeatures bytes written, set and shown by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/spooler/spool_store.h"
#include "tests/test_support.h"

namespace {

using nlohmann::json;

// Checks features that come from a printer's own PPD by running psui on a small finisher described
// here. The later assertions lean on this text: scripts and listings use the names after the
// slash, such as Top Left, while decoded records give the keywords, such as TopLeft. The order of
// the options fixes both the item numbers and the places in aFeatures. Each constraint is written
// in both directions, so either side can be chosen first. The fixture saves the text and installs
// it as printer Fin, the commands write devmodes, and Selections turns those back into keywords.
constexpr const char* kFinisherPpd = R"(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*NickName: "Finisher Test Printer"
*ModelName: "Finisher Test Printer"
*OpenUI *PageSize: PickOne
*DefaultPageSize: Letter
*PageSize Letter: "<</PageSize[612 792]>>setpagedevice"
*PageSize A4: "<</PageSize[595 842]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *InputSlot/Paper Source: PickOne
*DefaultInputSlot: Upper
*InputSlot Upper/Upper Tray: "u"
*InputSlot Lower/Lower Tray: "l"
*CloseUI: *InputSlot
*OpenGroup: Finishing/Finishing
*OpenUI *StapleLocation/Staple: PickOne
*DefaultStapleLocation: None
*StapleLocation None/Off: ""
*StapleLocation TopLeft/Top Left: "s1"
*StapleLocation DualLeft/Two on the Left: "s2"
*CloseUI: *StapleLocation
*OpenUI *Punch/Hole Punch: Boolean
*DefaultPunch: False
*Punch True/On: "p1"
*Punch False/Off: ""
*CloseUI: *Punch
*CloseGroup: Finishing
*OpenUI *PaperType/Paper Type: PickOne
*DefaultPaperType: Plain
*PaperType Plain/Plain Paper: "t0"
*PaperType Thick/Thick Paper: "t1"
*PaperType Transparency/Transparency: "t2"
*CloseUI: *PaperType
*UIConstraints: *PaperType Transparency *InputSlot Lower
*UIConstraints: *InputSlot Lower *PaperType Transparency
*UIConstraints: *StapleLocation TopLeft *Punch True
*UIConstraints: *Punch True *StapleLocation TopLeft
)";

class PpdFeatureCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // The PPD must be on disk before AddPrinter runs, because the printer is given the file's
        // path and not its text.
        std::ofstream(File("finisher.ppd"), std::ios::binary) << kFinisherPpd;
        psui::platform::spooler::SelectStore(store());
        auto status = psui::platform::spooler::AddPrinter({"Fin", "", File("finisher.ppd"), {}});
        ASSERT_TRUE(status.ok()) << status.message;
    }

    std::filesystem::path store() const { return dir_.path() / "spool"; }
    std::string File(const char* name) const { return (dir_.path() / name).string(); }

    // Errors are always folded in, so the JSON checks also need psui to print nothing on standard
    // error when it succeeds.
    psui::test::CommandResult Psui(const std::string& args) const {
        return psui::test::RunCommand(std::string(PSUI_BINARY_DIR) + "/cli/psui --spool '" +
                                      store().string() + "' " + args + " 2>&1");
    }

    // Every call writes the same s.txt, so a returned path holds the latest script only; run it
    // before making the next.
    std::string Script(const std::string& text) const {
        std::ofstream(File("s.txt"), std::ios::binary) << text;
        return File("s.txt");
    }

    // The PPD option each feature's byte names in a devmode file, by keyword.
    json Selections(const std::string& path) const {
        psui::test::CommandResult shown = Psui("devmode show --json --printer Fin '" + path + "'");
        EXPECT_EQ(shown.status, 0) << shown.out;
        const json decoded = json::parse(shown.out);
        json out;
        // The result maps keyword to keyword, for example StapleLocation to DualLeft. The first
        // assignment turns the empty value into an object.
        for (const json& f : decoded["features"]) out[f["feature"].get<std::string>()] = f["option"];
        return out;
    }

    psui::test::TempDir dir_;
};

TEST_F(PpdFeatureCommands, EveryFeatureIsAnItemWithItsMarks) {
    const std::string list = Psui("sheet document Fin --list").out;
    // The group's features under its heading, the other one beside it.
    for (const char* line :
         {"  #14 Finishing:\n", "    #15 Staple: Off\n", "        Top Left\n", "    #16 Hole Punch: Off\n",
          "  #17 Paper Type: Plain Paper\n", "      Transparency\n"})
        EXPECT_NE(list.find(line), std::string::npos) << line << "in:\n" << list;

    const json view = json::parse(Psui("sheet document Fin --list --json").out);
    const json* punch = nullptr;
    // The JSON items form a flat list: Hole Punch is found without descending, though the text
    // listing nests it under Finishing. The pointer refers into view, which must outlive it.
    for (const json& item : view["items"])
        if (item["name"] == "Hole Punch") punch = &item;
    ASSERT_NE(punch, nullptr);
    EXPECT_EQ((*punch)["type"], "TVOT_2STATES") << "a Boolean feature shows two states";
    // Choices keep the PPD's order, where True comes before False, so On is first although Off is
    // the default.
    EXPECT_EQ((*punch)["choices"][0]["name"], "On");

    // With a constrained choice made, the other side of each constraint is marked.
    const std::string out = File("marks.dm");
    // No constraint joins these two choices, so the command accepts both. Each rules out something
    // else: Transparency the lower tray, and On the Top Left staple.
    ASSERT_EQ(Psui("devmode set Fin -o '" + out + "' 'Paper Type=Transparency' 'Hole Punch=On'").status, 0);
    const std::string marked = Psui("sheet document Fin --devmode '" + out + "' --list").out;
    for (const char* line : {"    Lower Tray  (ruled out by Paper Type: Transparency)\n",
                             "        Top Left  (ruled out by Hole Punch: On)\n"})
        EXPECT_NE(marked.find(line), std::string::npos) << line << "in:\n" << marked;
}

TEST_F(PpdFeatureCommands, ConflictsOnChangeAndOnOk) {
    // Every script turns Hole Punch on first, which conflicts with nothing, and then picks Top
    // Left, which the punch rules out. Cancel returns Staple to None. Resolve also ends at None,
    // the first option the punch allows. Ignore keeps Top Left, so press ok raises the dialog
    // again; its Cancel leaves the sheet open, and press cancel then ends the run with 2.
    struct Case {
        const char* what;
        // An answer line stands before the action that raises the dialog, so the reply is ready
        // when the dialog opens.
        std::string script;
        int status;
        // Null where the run ends in Cancel and there is no record to decode.
        const char* staple;   // the byte written, by option keyword
        const char* dialogs;  // what the transcript shows of them, in order
    } cases[] = {
        {"Cancel keeps the old choice",
         "select \"Hole Punch\" On\nanswer Cancel\nselect Staple \"Top Left\"\npress ok\n", 0, "None",
         "102=\"Staple\" 104=\"Hole Punch\" 103=\"Top Left\" 105=\"On\""},
        {"Resolve takes the first allowed choice",
         "select \"Hole Punch\" On\nanswer Resolve\nselect Staple \"Top Left\"\npress ok\n", 0, "None",
         "-> Resolve"},
        {"Ignore keeps the conflict; OK asks again and can't be ignored",
         "select \"Hole Punch\" On\nanswer Ignore\nselect Staple \"Top Left\"\nanswer Cancel\npress ok\n"
         "press cancel\n",
         2, nullptr, "106=\"Click CANCEL to return to the dialog.\" 107=\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string out = File("out.dm");
        // Without this, a record left by the previous case could be decoded as this one's.
        std::filesystem::remove(out);
        psui::test::CommandResult run =
            Psui("sheet document Fin --script '" + Script(c.script) + "' -o '" + out + "'");
        EXPECT_EQ(run.status, c.status) << run.out;
        if (c.staple != nullptr) {
            json sel = Selections(out);
            EXPECT_EQ(sel["StapleLocation"], c.staple);
            // The earlier choice stays: both Cancel and Resolve act on the item being changed, not
            // on the one it conflicts with.
            EXPECT_EQ(sel["Punch"], "True");
        }
        EXPECT_NE(run.out.find(c.dialogs), std::string::npos) << run.out;
    }
}

TEST_F(PpdFeatureCommands, GenericAgainstTrayBothWays) {
    const std::string out = File("out.dm");
    // A tray ruled out by the paper type, and the paper type by the tray.
    psui::test::CommandResult refused =
        Psui("devmode set Fin -o '" + out + "' 'Paper Type=Transparency' 'Paper Source=Lower Tray'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("Paper Source=Lower Tray conflicts with Paper Type: Transparency"),
              std::string::npos)
        << refused.out;
    // The same pair in the other order. Assignments are taken from left to right, so the later one
    // is refused and named first in the message.
    refused = Psui("devmode set Fin -o '" + out + "' 'Paper Source=Lower Tray' 'Paper Type=Transparency'");
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.out.find("Paper Type=Transparency conflicts with Paper Source: Lower Tray"),
              std::string::npos)
        << refused.out;
    // Neither refused run leaves a file, even though the first assignment of each was acceptable
    // by itself.
    EXPECT_FALSE(std::filesystem::exists(out));

    // Thick and DualLeft appear in no constraint, so this combination is accepted.
    ASSERT_EQ(
        Psui("devmode set Fin -o '" + out + "' 'Paper Type=Thick Paper' 'Staple=Two on the Left'").status, 0);
    json sel = Selections(out);
    EXPECT_EQ(sel["PaperType"], "Thick");
    EXPECT_EQ(sel["StapleLocation"], "DualLeft");
    EXPECT_EQ(sel["Punch"], "False") << "the default, untouched";
    const std::string shown = Psui("devmode show --printer Fin '" + out + "'").out;
    // The index follows the order of the *OpenUI entries, counted from 0 and across the group:
    // PageSize 0, InputSlot 1, StapleLocation 2, Punch 3, PaperType 4. Moving an entry in the PPD
    // text changes these lines.
    for (const char* line : {"aFeatures[2]: StapleLocation=DualLeft  (Staple: Two on the Left)\n",
                             "aFeatures[3]: Punch=False  (Hole Punch: Off)\n",
                             "aFeatures[4]: PaperType=Thick  (Paper Type: Thick Paper)\n"})
        EXPECT_NE(shown.find(line), std::string::npos) << line << "in:\n" << shown;
    // The job check reads the same bytes.
    EXPECT_EQ(Psui("job check Fin --devmode '" + out + "'").status, 0);
}

}  // namespace
