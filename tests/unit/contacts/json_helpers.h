#pragma once

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// A JSON object written in the test as text.
inline QJsonObject obj(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
    EXPECT_TRUE(doc.isObject()) << text;
    return doc.object();
}
