#include "driver/UploadDialogs.h"

#include "platform/ini/IniFiles.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace driver;

namespace {

TEST(CleanClaimNumber, NothingLeavesTheExportFolder)
{
    const struct {
        std::string number;
        std::string want;
    } cases[] = {
        {"FL-2026-0042", "FL-2026-0042"},         // what a claim number looks like stays
        {"A&B #7 (Smith)", "A&B #7 (Smith)"},
        {"../../etc/passwd", "_.._etc_passwd"},  // separators go, so ".." is a plain name part
        {"..\\..\\boot.ini", "_.._boot.ini"},
        {"C:\\x", "C__x"},
        {"/abs", "_abs"},
        {"..", "NoUserClaimNumber"},            // would name the folder above
        {" . ", "NoUserClaimNumber"},
        {"", "NoUserClaimNumber"},
        {"a\tb\r\nc", "a_b__c"},
        {"what?<*>|\"", "what______"},
        {"trailing. ", "trailing"},
        {std::string(150, '9'), std::string(100, '9')},
    };
    const std::filesystem::path eds = "/data/ClaimsDB/EDS";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.number);
        const std::string cleaned = CleanClaimNumberForFileName(c.number);
        EXPECT_EQ(cleaned, c.want);
        EXPECT_EQ((eds / (cleaned + ".Prelim.PDF")).lexically_normal().parent_path(), eds);
    }
}

ini::TMemIniFile packetWith(std::initializer_list<const char *> Sections)
{
    ini::TMemIniFile packet;
    for (const char *section : Sections)
        packet.WriteString(section, "AVAILABLE", "1");
    return packet;
}

TEST(UploadFormChecks, NameTheMissingForm)
{
    const struct {
        UploadTarget target;
        const char *key;
        std::initializer_list<const char *> sections;
        const char *missing;   // nullptr: nothing missing
    } cases[] = {
        {UploadTarget::EDS, "PRE", {"NFIPPRELIM"}, "Photo Sheets"},
        {UploadTarget::EDS, "PRE", {"PHOTOSHEET"}, "NFIP Preliminary Report Form"},
        {UploadTarget::EDS, "PRE", {}, "Photo Sheets"},
        {UploadTarget::EDS, "PRE", {"PHOTOSHEET", "NFIPPRELIM"}, nullptr},
        {UploadTarget::EDS, "FINAL", {"NFIPPRELIM"}, "NFIP Final Report Form"},
        {UploadTarget::EDS, "FINAL", {"NFIPFINAL"}, nullptr},
        {UploadTarget::EDS, "POL", {}, nullptr},   // the export checks only its two types
        {UploadTarget::Wirelink, "POL", {}, "NFIP Proof Of Loss Form"},
        {UploadTarget::Wirelink, "POL", {"nfippol"}, nullptr},   // sections match in any case
        {UploadTarget::Wirelink, "ADVPAY", {"NFIPPOL"}, "NFIP Advance Payment Request Form"},
        {UploadTarget::Wirelink, "OTHER", {}, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.key) + (c.target == UploadTarget::EDS ? " EDS" : " Wirelink"));
        const auto message = MissingFormsMessage(c.target, c.key, packetWith(c.sections));
        if (!c.missing) {
            EXPECT_FALSE(message);
            continue;
        }
        ASSERT_TRUE(message);
        EXPECT_NE(message->find("\"" + std::string(c.missing) + "\"\r\nin the "), std::string::npos) << *message;
    }
}

TEST(UploadFormChecks, MessagesReadAsTheUserSeesThem)
{
    EXPECT_EQ(*MissingFormsMessage(UploadTarget::EDS, "PRE", packetWith({"NFIPPRELIM"})),
              "On an \"NFIP Preliminary Report Upload\" you must include a\r\n"
              "\"NFIP Preliminary Report Form\" and at least 2 photos.\r\n\r\n"
              "You did not include the \"Photo Sheets\"\r\n"
              "in the EDS Printout, you MUST include the \r\n"
              "\"Photo Sheets\" in the Master Print Screen, \r\n"
              "\"Selected Print Items\" Section.\r\n\r\n"
              "The data from this item is used by EDS.");
    EXPECT_EQ(*MissingFormsMessage(UploadTarget::Wirelink, "FINAL", packetWith({})),
              "You did not include a \"NFIP Final Report Form\"\r\n"
              "in the Wirelink Printout, you MUST include the \r\n"
              "\"NFIP Final Report Form\" in the Master Print Screen, \r\n"
              "\"Selected Print Items\" Section.\r\n\r\n"
              "The data from this item is used within Wirelink.");
    ini::TMemIniFile empty;
    EXPECT_EQ(*UnprocessedFormMessage(UploadTarget::EDS, "FINAL", empty),
              "You did not Process the \"NFIP Final Report\" Form\r\n"
              "Wizard, NFIP requires all \"NFIP Final Report\" Form data to be\r\n"
              "properly completed. Return to the Claim Enclosure Tree -> Forms Section\r\n"
              "and use the Form Wizard to properly fill out the NFIP data.\r\n\r\n"
              "The data from this form is used by EDS.");
}

TEST(UploadFormChecks, OneTickedWallOrValuationBoxCountsAsProcessed)
{
    ini::TMemIniFile packet;
    packet.WriteString("NFIPPRELIM", "Risk_EW_Reinf_Conc", "0");   // the rest missing: "0" too
    packet.WriteString("NFIPPRELIM", "Enc_Photos", "1");           // other answers do not count
    EXPECT_TRUE(UnprocessedFormMessage(UploadTarget::Wirelink, "PRE", packet));
    packet.WriteString("NFIPPRELIM", "Risk_EW_Other", "1");
    EXPECT_FALSE(UnprocessedFormMessage(UploadTarget::Wirelink, "PRE", packet));

    packet.WriteString("NFIPFINAL", "Exc_Dam_Bldg_Val_6", "1");
    EXPECT_FALSE(UnprocessedFormMessage(UploadTarget::EDS, "FINAL", packet));
    EXPECT_FALSE(UnprocessedFormMessage(UploadTarget::EDS, "POL", ini::TMemIniFile()));
}

TEST(AttachmentTypes, OnlyLinesThatShowACaptionInFileOrder)
{
    testsupport::ScratchDir dir;
    testsupport::writeFile(dir / "eds_types.DAT", "[Globals]\r\n"
                                                  "PRE=NFIP Preliminary Report\r\n"
                                                  "EMPTY=\r\n"
                                                  "no caption at all\r\n"
                                                  "OTHER=Other\r\n"
                                                  "[Flood]\r\n"
                                                  "ADVPAY=NFIP Advance Payment Request\r\n");
    EXPECT_EQ(ReadAttachmentTypes(dir.path(), "EDS_Types.dat", "Globals"),
              (AttachmentTypes{{"PRE", "NFIP Preliminary Report"}, {"OTHER", "Other"}}));
    EXPECT_EQ(ReadAttachmentTypes(dir.path(), "EDS_Types.dat", "Flood"),
              (AttachmentTypes{{"ADVPAY", "NFIP Advance Payment Request"}}));
    EXPECT_TRUE(ReadAttachmentTypes(dir.path(), "EDS_Types.dat", "ICC").empty());
    EXPECT_TRUE(ReadAttachmentTypes(dir.path(), "Wirelink_Types.dat", "Flood").empty());
}

}  // namespace
