#pragma once

#include "loopback_service_fixture.h"
#include "utils/document_util.h"

#include <QDirIterator>
#include <QTemporaryDir>

// The loopback service, with downloads going to a home folder of the test's
// own, where files() finds everything left behind.
class DownloadHomeFixture : public LoopbackServiceFixture {
protected:
    void SetUp() override
    {
        LoopbackServiceFixture::SetUp();
        savedHome = qgetenv("HOME");
        qputenv("HOME", dataHome.path().toLocal8Bit());
        ASSERT_TRUE(DocumentUtil::downloadDirectory().startsWith(dataHome.path()));
    }
    void TearDown() override { qputenv("HOME", savedHome); }

    // Every file under the home folder, hidden and partial ones included.
    QStringList files() const
    {
        QStringList out;
        QDirIterator it(dataHome.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) out << it.next();
        return out;
    }

    QTemporaryDir dataHome;
    QByteArray savedHome;
};
