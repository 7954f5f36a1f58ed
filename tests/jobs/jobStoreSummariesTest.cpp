// Job summaries and the background task that fills them in at start-up.
#include "jobStoreFixture.h"
#include "testClocks.h"

namespace {

QJsonArray array(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).array();
}

} // namespace

TEST(JobSummaries, stockSummaries)
{
    struct Case {
        const char *name;
        QByteArray parts;
        QByteArray sheets;
        const char *key;
        bool numeric;
        QString expected;
    };
    const Case cases[] = {
        {"sheet alone sets it", R"([{}, {"material": ""}])", R"([{"material": "S235"}])",
         "material", false, "S235"},
        {"case matters", R"([{"material": "steel"}])", R"([{"material": "Steel"}])", "material",
         false, "Mixed"},
        {"2 and 2.0 are one value", R"([{"thickness": 2}])", R"([{"thickness": 2.0}])",
         "thickness", true, "2"},
        {"zero and absent set nothing", R"([{"thickness": 0}, {}])", "[]", "thickness", true, ""},
        {"shortest form", R"([{"thickness": 0.30000000000000004}, {"thickness": 1.5}])", "[]",
         "thickness", true, "Mixed"},
        {"0.1 + 0.2 reads 0.3", R"([{"thickness": 0.30000000000000004}])", "[]", "thickness",
         true, "0.3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NestingController::stockSummary(array(c.parts), array(c.sheets), c.key,
                                                  c.numeric),
                  c.expected)
            << c.name;
}

TEST(JobSummaries, defaultSheetSize)
{
    struct Case {
        const char *name;
        QByteArray sheets;
        double w, h;
        int count;
    };
    const Case cases[] = {
        {"marked default", R"([{"width": 1}, {"width": 2, "height": 3, "isDefault": true},
                              {"width": 4, "isDefault": true}])", 2, 3, 3},
        {"first sheet", R"([{}, {"width": 5, "height": 6}, {"width": 7}])", 5, 6, 3},
        {"no sheets", "[]", 0, 0, 0},
    };
    for (const Case &c : cases) {
        const QVariantMap fields = NestingController::jobSummaryFields(
            QJsonObject{{"sheets", array(c.sheets)}});
        EXPECT_EQ(fields.value("configSheetW").toDouble(), c.w) << c.name;
        EXPECT_EQ(fields.value("configSheetH").toDouble(), c.h) << c.name;
        EXPECT_EQ(fields.value("configSheetCount").toInt(), c.count) << c.name;
        EXPECT_EQ(fields.keys(), QStringList({"configSheetCount", "configSheetH", "configSheetW",
                                              "materialSummary", "thicknessSummary"}));
    }
}

TEST_F(JobStoreTest, backfillFillsMissingSummariesWithoutTouchingModifiedAt)
{
    writePartsFile(kIdA, "S355");
    writePartsFile(kIdB, "S235");
    writePartsFile(kIdC);
    writeBytes(partsFile(kIdD), "not json");
    const QString stamp = "2024-05-01T08:30:00Z";
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"modifiedAt", stamp}},
                    QJsonObject{{"jobId", kIdB}, {"name", "B"}, {"modifiedAt", stamp},
                                {"materialSummary", "Own"}},
                    QJsonObject{{"jobId", kIdD}, {"name", "D"}, {"modifiedAt", stamp}}});
    start();
    QSignalSpy changes(controller.get(), &NestingController::savedJobsChanged);
    ASSERT_TRUE(changes.wait(kEventuallyMs));
    EXPECT_EQ(controller->jobById(kIdA).value("materialSummary").toString(), "S355");
    EXPECT_EQ(controller->jobById(kIdA).value("modifiedAt").toString(), stamp);
    EXPECT_EQ(controller->jobById(kIdB).value("materialSummary").toString(), "Own");
    EXPECT_FALSE(controller->jobById(kIdD).contains("materialSummary"));
    const QJsonArray written = QJsonDocument::fromJson(readBytes(catalogue())).array();
    EXPECT_EQ(written.at(0).toObject().value("materialSummary").toString(), "S355");

    // D's file is unreadable, so D would be tried again; once every readable job has its
    // summary no further task starts.
    EXPECT_TRUE(controller->backfillJobSummaries());
    controller->joinSummaryBackfill();
    QCoreApplication::processEvents();
    QFile::remove(partsFile(kIdD));
    EXPECT_FALSE(controller->backfillJobSummaries());
}

TEST_F(JobStoreTest, lateSummariesLeaveEntriesThatHaveTheirOwn)
{
    writePartsFile(kIdA);
    writeCatalogue({QJsonObject{{"jobId", kIdA}, {"name", "A"}, {"materialSummary", "Own"}}});
    start();
    const QByteArray before = readBytes(catalogue());
    QSignalSpy changes(controller.get(), &NestingController::savedJobsChanged);
    controller->applyJobSummaries({{kIdA, QVariantMap{{"materialSummary", "Late"}}}});
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(controller->jobById(kIdA).value("materialSummary").toString(), "Own");
    EXPECT_EQ(readBytes(catalogue()), before);
}
