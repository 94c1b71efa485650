#include "json_helpers.h"

#include "data/converters/contact_history_converter.h"
#include "domain/models/history_call_model.h"
#include "domain/models/history_message_model.h"

namespace {

std::shared_ptr<HistoryModel> read(const char* json)
{
    return ContactHistoryConverter::jsonToHistoryModel(obj(json));
}

const HistoryCallModel* asCall(const std::shared_ptr<HistoryModel>& entry)
{
    return entry && entry->kind() == HistoryModel::Kind::call ? static_cast<const HistoryCallModel*>(entry.get()) : nullptr;
}

TEST(HistoryConverter, ACallEntry)
{
    const auto entry = read(R"({"type": "call", "uuid": "h1", "date": "2024-03-05T14:30:00Z",
        "destination_number": "+12125550100", "destination_description": "Main line", "destination_uuid": "d1",
        "call_direction": "inbound", "call_duration": "42", "call_record_path": "/r/h1.mp3", "call_missed_call": "true",
        "extension": "1001", "extension_effective_caller_id_name": "Dana", "call_end_stamp": "2024-03-05T14:30:42Z",
        "call_disa": 1, "extension_enabled": {}})");
    const HistoryCallModel* call = asCall(entry);
    ASSERT_TRUE(call);
    EXPECT_EQ(call->uuid, QStringLiteral("h1"));
    ASSERT_TRUE(call->date);
    EXPECT_EQ(call->date->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(call->date->toUTC(), QDateTime(QDate(2024, 3, 5), QTime(14, 30), Qt::UTC));
    EXPECT_EQ(call->destinationNumber, QStringLiteral("+12125550100"));
    EXPECT_EQ(call->destinationDescription, QStringLiteral("Main line"));
    EXPECT_EQ(call->callDirection, QStringLiteral("inbound"));
    EXPECT_EQ(call->callDuration, 42);
    EXPECT_EQ(call->callRecordPath, QStringLiteral("/r/h1.mp3"));
    EXPECT_TRUE(call->callMissed);
    EXPECT_EQ(call->extension, QStringLiteral("1001"));
    EXPECT_EQ(call->extensionEffectiveCallerIdName, QStringLiteral("Dana"));

    const auto bareEntry = read(R"({"type": "call"})");
    const HistoryCallModel* bare = asCall(bareEntry);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->callDirection, QStringLiteral("undefined"));
    EXPECT_EQ(bare->callDuration, 0);
    EXPECT_FALSE(bare->callMissed);
    EXPECT_FALSE(bare->date);
}

struct CallValueCase {
    const char* json;
    int duration;
    bool missed;
};

class HistoryCallValues : public ::testing::TestWithParam<CallValueCase> {};

TEST_P(HistoryCallValues, DurationAndMissedFromTheirTextForms)
{
    const auto entry = read(GetParam().json);
    const HistoryCallModel* call = asCall(entry);
    ASSERT_TRUE(call) << GetParam().json;
    EXPECT_EQ(call->callDuration, GetParam().duration) << GetParam().json;
    EXPECT_EQ(call->callMissed, GetParam().missed) << GetParam().json;
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryCallValues,
    ::testing::Values(CallValueCase{R"({"type": "call", "call_duration": "42"})", 42, false},
                      CallValueCase{R"({"type": "call", "call_duration": 42})", 42, false},
                      CallValueCase{R"({"type": "call", "call_duration": "4.5"})", 0, false},
                      CallValueCase{R"({"type": "call", "call_duration": null})", 0, false},
                      CallValueCase{R"({"type": "call", "call_duration": 1e300})", 0, false},
                      CallValueCase{R"({"type": "call", "call_duration": "99999999999"})", 0, false},
                      CallValueCase{R"({"type": "call", "call_missed_call": true})", 0, true},
                      CallValueCase{R"({"type": "call", "call_missed_call": "true"})", 0, true},
                      CallValueCase{R"({"type": "call", "call_missed_call": "1"})", 0, false},
                      CallValueCase{R"({"type": "call", "call_missed_call": false})", 0, false}));

TEST(HistoryConverter, AMessageEntry)
{
    const auto entry = read(R"({"type": "message", "uuid": "h2", "date": "2024-03-06T09:15:00Z",
        "message_type": "sms", "message_text": "Late", "message_status_id": 3, "message_media_uuid": "m1",
        "message_media_type": "image/png", "message_media_url": "https://media.invalid/m1.png",
        "user_email": "demo@quorvix.test", "user_name": "Dana", "user_lastname": "Demo", "user_id": 101,
        "message_direction": "inbound", "message_from": "+1", "message_to": "+2", "message_status_name": "ok",
        "message_media_file_name": "m1.png"})");
    ASSERT_TRUE(entry);
    ASSERT_EQ(entry->kind(), HistoryModel::Kind::message);
    const auto* m = static_cast<const HistoryMessageModel*>(entry.get());
    EXPECT_EQ(m->messageType, QStringLiteral("sms"));
    EXPECT_EQ(m->messageText, QStringLiteral("Late"));
    EXPECT_EQ(m->messageStatusId, QStringLiteral("3"));
    EXPECT_EQ(m->messageMediaUuid, QStringLiteral("m1"));
    EXPECT_EQ(m->messageMediaType, QStringLiteral("image/png"));
    EXPECT_EQ(m->messageMediaUrl, QStringLiteral("https://media.invalid/m1.png"));
    EXPECT_EQ(m->userEmail, QStringLiteral("demo@quorvix.test"));
    EXPECT_EQ(m->userName, QStringLiteral("Dana"));
    EXPECT_EQ(m->userLastname, QStringLiteral("Demo"));

    const auto bare = read(R"({"type": "message"})");
    ASSERT_TRUE(bare);
    EXPECT_EQ(static_cast<const HistoryMessageModel*>(bare.get())->messageStatusId, QString());
}

class HistoryDropped : public ::testing::TestWithParam<const char*> {};

TEST_P(HistoryDropped, GivesNoEntry)
{
    EXPECT_EQ(read(GetParam()), nullptr) << GetParam();
}

INSTANTIATE_TEST_SUITE_P(
    Table, HistoryDropped,
    ::testing::Values(R"({"uuid": "h"})", R"({"type": "voicemail"})", R"({"type": 1e300})",
                      R"({"type": "message", "message_status_id": 1e300})", R"({"type": null})", R"({"type": "Call"})",
                      R"({"type": "call", "date": "yesterday"})", R"({"type": "call", "date": 1709650000})",
                      R"({"type": "message", "date": "2024-02-30T00:00:00Z"})", R"({"type": "call", "uuid": 5})",
                      R"({"type": "call", "destination_number": 2125550100})",
                      R"({"type": "call", "destination_uuid": 1})", R"({"type": "call", "call_direction": 1})",
                      R"({"type": "call", "call_caller_id_number": 2125550142})",
                      R"({"type": "call", "extension_uuid": false})", R"({"type": "call", "call_end_stamp": "later"})",
                      R"({"type": "message", "message_text": ["a"]})", R"({"type": "message", "message_from": 1})",
                      R"({"type": "message", "message_media_file_name": {}})"));

} // namespace
