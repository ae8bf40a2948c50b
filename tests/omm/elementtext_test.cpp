// Element-set texts of every format: told apart by content, and the same satellites read alike.
#include "omm/elementtext.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// The OMM files hold the sets of the tracking tests' reference.tle, as publishers write them.
QByteArray DataFile(const char *name)
{
    // reference.tle sits with the tracking tests, so its path comes from its own build-time
    // define; every other name is looked up in the OMM data directory.
    const QString path = QLatin1String(name) == u"reference.tle" ? QStringLiteral(TELLWICK_REFERENCE_TLE)
                                                                   : QStringLiteral(TELLWICK_OMM_DATA "/") + QLatin1String(name);
    QFile file(path);
    // EXPECT rather than ASSERT, because gtest's ASSERT macros only work in functions that return
    // void; a file that fails to open gives an empty text, which the caller's own checks then
    // reject.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// The sets of a check without their element lines, which only the three-line form has.
std::vector<ElementSet> Records(const ElementCheckResult &check)
{
    std::vector<ElementSet> sets;
    for (const CheckedElementSet &c : check.Valid) {
        // The set is copied, so the check result passed in keeps its element lines.
        ElementSet set = c.Set;
        set.Line1.clear();
        set.Line2.clear();
        sets.push_back(set);
    }
    return sets;
}

TEST(CheckElementText, SameSetsFromEveryFormat)
{
    const ElementCheckResult lines = CheckElementText(DataFile("reference.tle"));
    ASSERT_EQ(lines.Fault, ElementCheckFault::None);
    ASSERT_TRUE(lines.Skipped.empty());
    // Five sets in the reference; the loop below also expects each other format to end on record
    // 5.
    ASSERT_EQ(lines.Valid.size(), 5u);
    EXPECT_EQ(lines.Valid[2].Set.Name, "REF-MOLNIYA");
    EXPECT_EQ(lines.Valid[2].Set.ObjectId, "2024-001C");
    // Exact equality: the parsed BSTAR must be the very double the literal 0.21e-3 gives.
    EXPECT_EQ(lines.Valid[0].Set.Elements.Bstar, 0.21e-3);
    for (const char *name : {"reference.json", "reference.csv", "reference.xml"}) {
        const QByteArray text = DataFile(name);
        const ElementCheckResult check = CheckElementText(text);
        EXPECT_EQ(check.Fault, ElementCheckFault::None) << name << ": " << check.FaultDetail;
        // Each skipped set fails on its own with its text, so a failure names the file and the
        // record.
        for (const SkippedElementSet &s : check.Skipped)
            ADD_FAILURE() << name << ": " << SkippedSetText(s);
        EXPECT_EQ(Records(check), Records(lines)) << name;
        // Records count from 1, so the fifth and last set is record 5 in every format.
        EXPECT_EQ(check.Valid.back().Record, 5) << name;
    }
}

TEST(ElementFormatOf, ByContentNotByName)
{
    EXPECT_EQ(ElementFormatOf(DataFile("reference.tle")), ElementFormat::ThreeLine);
    EXPECT_EQ(ElementFormatOf(DataFile("reference.json")), ElementFormat::OmmJson);
    EXPECT_EQ(ElementFormatOf(DataFile("reference.csv")), ElementFormat::OmmCsv);
    EXPECT_EQ(ElementFormatOf(DataFile("reference.xml")), ElementFormat::OmmXml);
    // A UTF-8 byte-order mark and leading blanks, CR LF included, are passed over, and the first
    // real character '[' marks JSON.
    EXPECT_EQ(ElementFormatOf("\xEF\xBB\xBF  \r\n[]"), ElementFormat::OmmJson);
    // An omm root with no XML declaration in front still counts as XML.
    EXPECT_EQ(ElementFormatOf("<omm id=\"CCSDS_OMM_VERS\" version=\"2.0\"></omm>"), ElementFormat::OmmXml);
    // A web page is left to the three-line checker, which knows it for one.
    EXPECT_EQ(ElementFormatOf("<!DOCTYPE html><html><body>No GP data</body></html>"), ElementFormat::ThreeLine);
    // With an XML declaration in front, an html root is still caught, by the whole check, as a web
    // page.
    EXPECT_EQ(CheckElementText("<?xml version=\"1.0\"?><html><body/></html>").Fault, ElementCheckFault::HtmlPage);
    // Text that matches no OMM form, even empty text, falls to the three-line checker.
    EXPECT_EQ(ElementFormatOf("No GP data found"), ElementFormat::ThreeLine);
    EXPECT_EQ(ElementFormatOf(""), ElementFormat::ThreeLine);
}

// A message its reader cannot read to its end: what was read before is kept, and the fault says why.
TEST(CheckElementText, UnreadableMessages)
{
    const QByteArray json = DataFile("reference.json");
    const QByteArray xml = DataFile("reference.xml");
    const QByteArray csv = DataFile("reference.csv");
    struct Case {
        const char *what;
        QByteArray text;
        ElementCheckFault fault;
        std::size_t valid;
        const char *detail;
    };
    // JSON that fails keeps no set at all. The XML case keeps the first complete omm element and
    // then opens one that never closes, so one set survives. Cutting 30 bytes off the CSV breaks
    // only its last line, leaving 4 valid sets.
    const Case cases[] = {
        {"JSON cut off", json.left(json.size() / 2), ElementCheckFault::Truncated, 0, "JSON: "},
        {"JSON with a stray comma", QByteArray(json).replace("\"MEAN_MOTION\": 15.5,", "\"MEAN_MOTION\": 15.5,,"),
         ElementCheckFault::Malformed, 0, "JSON: "},
        {"JSON object, not an array", "{\"OBJECT_NAME\": \"X\"}", ElementCheckFault::Malformed, 0,
         "JSON: not an array of element sets"},
        {"XML cut off after two segments", xml.left(xml.indexOf("<omm", xml.indexOf("</omm>"))) + "<omm><body><segment>",
         ElementCheckFault::Truncated, 1, "XML: "},
        {"XML with a tag left open", QByteArray(xml).replace("</INCLINATION>", "</INCLINATIO>"),
         ElementCheckFault::Malformed, 0, "XML: "},
        {"CSV cut inside its last line", csv.left(csv.size() - 30), ElementCheckFault::Truncated, 4, ""},
        {"empty JSON array", "[]", ElementCheckFault::NoValidSet, 0, ""},
    };
    for (const Case &c : cases) {
        const ElementCheckResult r = CheckElementText(c.text);
        EXPECT_EQ(r.Fault, c.fault) << c.what << ": " << r.FaultDetail;
        EXPECT_EQ(r.Valid.size(), c.valid) << c.what;
        // An empty expected detail accepts any text, since every string starts with the empty one.
        EXPECT_TRUE(r.FaultDetail.starts_with(c.detail)) << c.what << ": " << r.FaultDetail;
    }
}

TEST(CheckElementText, CsvFieldsInQuotesAndRecordsSkippedAlone)
{
    // The reference header ends in CR LF; only the text before the CR is kept, and the rows below
    // use bare LF, so both line endings are read.
    const QByteArray header = DataFile("reference.csv").split('\r').first();
    const QByteArray text = header + "\n"
        "\"NEWSAT, \"\"THE FIRST\"\"\",2026-301A,2026-12-01T00:00:00.000000,15.2,.001,97.5,10,20,30,0,U,123456789,1,5,.0001,.00001,0\n"
        "BROKEN,2026-301B,2026-12-01T00:00:00.000000,15.2,NaN,97.5,10,20,30,0,U,123456790,1,5,.0001,.00001,0\n"
        "\n"
        "SHORT,2026-301C,2026-12-01T00:00:00.000000,15.2\n"
        "LAST,2026-301D,2026-12-01T00:00:00.000000,15.2,.001,97.5,10,20,30,0,U,123456791,1,5,.0001,.00001,0\n";
    const ElementCheckResult r = CheckElementText(text);
    EXPECT_EQ(r.Fault, ElementCheckFault::None);
    ASSERT_EQ(r.Valid.size(), 2u);
    // The quoted field keeps its comma, and each doubled quote inside it becomes one quote.
    EXPECT_EQ(r.Valid[0].Set.Name, "NEWSAT, \"THE FIRST\"");
    EXPECT_EQ(r.Valid[0].Set.NoradNumber, "123456789");
    EXPECT_EQ(r.Valid[1].Set.Name, "LAST");
    // Record 4, not 5: neither the header nor the blank line between BROKEN and SHORT is counted
    // as a record.
    EXPECT_EQ(r.Valid[1].Record, 4);
    ASSERT_EQ(r.Skipped.size(), 2u);
    EXPECT_EQ(SkippedSetText(r.Skipped[0]), "record 2: \"BROKEN\" skipped: ECCENTRICITY \"NaN\" is not a number");
    // Every missing column is named in one message, not just the first one found.
    EXPECT_EQ(SkippedSetText(r.Skipped[1]),
              "record 3: \"SHORT\" skipped: NORAD_CAT_ID, ECCENTRICITY, INCLINATION, RA_OF_ASC_NODE, ARG_OF_PERICENTER, "
              "MEAN_ANOMALY, BSTAR, MEAN_MOTION_DOT, MEAN_MOTION_DDOT are missing");
}

TEST(CheckElementText, JsonValuesAsTextsAndNulls)
{
    // Some publishers write every value as a text; null is a value left out.
    const QByteArray text = R"([{"OBJECT_NAME":"TEXTSAT","OBJECT_ID":null,"EPOCH":"2026-12-01T06:00:00",
        "MEAN_MOTION":"15.2","ECCENTRICITY":"0.001","INCLINATION":"97.5","RA_OF_ASC_NODE":"10",
        "ARG_OF_PERICENTER":"20","MEAN_ANOMALY":"30","NORAD_CAT_ID":"100042","BSTAR":"0.0001",
        "MEAN_MOTION_DOT":"0.00001","MEAN_MOTION_DDOT":"0"},
        {"OBJECT_NAME":"NUMSAT","EPOCH":"2026-12-01T06:00:00","MEAN_MOTION":15.2,"ECCENTRICITY":0.001,
        "INCLINATION":97.5,"RA_OF_ASC_NODE":10,"ARG_OF_PERICENTER":20,"MEAN_ANOMALY":30,"NORAD_CAT_ID":100043,
        "BSTAR":[1],"MEAN_MOTION_DOT":0.00001,"MEAN_MOTION_DDOT":0}])";
    const ElementCheckResult r = CheckElementText(text);
    ASSERT_EQ(r.Valid.size(), 1u);
    EXPECT_EQ(r.Valid[0].Set.NoradNumber, "100042");
    // A null OBJECT_ID reads as an empty id and does not skip the set.
    EXPECT_EQ(r.Valid[0].Set.ObjectId, "");
    // 2026-12-01 is day 335 of a non-leap year (334 days before it), and 06:00 adds .25 of a day,
    // so the epoch is 26335.25.
    EXPECT_EQ(r.Valid[0].Set.Elements.Epoch, 26335.25);
    ASSERT_EQ(r.Skipped.size(), 1u);
    // A list where a number belongs skips the whole set, and only that set.
    EXPECT_EQ(SkippedSetText(r.Skipped[0]), "record 2: \"NUMSAT\" skipped: BSTAR \"(a list, not a value)\" is not a number");
}

// What a refresh writes: the three-line form while every set has its lines, else JSON of every set,
// which reads back as the same sets.
TEST(ElementFileText, ThreeLineWhileItCanElseJson)
{
    const ElementCheckResult lines = CheckElementText(DataFile("reference.tle"));
    // The expected text is the reference with each LF turned into CR LF, which is the line ending
    // ElementFileText writes.
    EXPECT_EQ(ElementFileText(lines.Valid), DataFile("reference.tle").replace("\n", "\r\n"));

    std::vector<CheckedElementSet> mixed = lines.Valid;
    const ElementCheckResult xml = CheckElementText(DataFile("reference.xml"));
    // The XML reading of the fifth set has no element lines; this one set is enough to make the
    // whole output JSON.
    mixed[4] = xml.Valid[4];
    const QByteArray written = ElementFileText(mixed);
    EXPECT_EQ(ElementFormatOf(written), ElementFormat::OmmJson);
    const ElementCheckResult again = CheckElementText(written);
    EXPECT_TRUE(again.Skipped.empty());
    // Compared without element lines, the JSON written reads back as the reference sets.
    EXPECT_EQ(Records(again), Records(lines));
}

} // namespace
