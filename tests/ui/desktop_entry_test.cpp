// The desktop entry the install step puts in place: the file manager offers the program for every kind
// of file "Add" accepts, and hands the chosen files to it.
#include "support/temp_folder.h"
#include "ui/main_window/job_list.h"

#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace varno::test {
namespace {

QString EntryValue(const QString& entry, const QString& key)
{
    for (const QString& line : entry.split('\n')) {
        if (line.startsWith(key + "="))
            return line.mid(key.size() + 1);
    }
    return {};
}

TEST(DesktopEntry, OffersTheProgramForEveryKindOfFileAddAccepts)
{
    const QString entry = QString::fromStdString(ReadTextFile(DataFile("varno.desktop")));
    ASSERT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_EQ(EntryValue(entry, "Exec"), "varno %F");
    EXPECT_EQ(EntryValue(entry, "Icon"), "varno");
    EXPECT_EQ(EntryValue(entry, "Type"), "Application");
    const QStringList listed = EntryValue(entry, "MimeType").split(';', Qt::SkipEmptyParts);
    const QSet<QString> offered(listed.begin(), listed.end());

    const QMimeDatabase types;
    const QRegularExpression pattern(R"(\*\.([A-Za-z0-9]+))");
    QSet<QString> extensions;
    for (auto match = pattern.globalMatch(ui::JobFileFilter()); match.hasNext();)
        extensions.insert(match.next().captured(1).toLower());
    ASSERT_GT(extensions.size(), 40);
    int known = 0;
    for (const QString& extension : extensions) {
        // An extension may stand for several kinds ("*.ts" is also a translation file): one is enough.
        const QList<QMimeType> candidates = types.mimeTypesForFileName("clip." + extension);
        if (candidates.isEmpty())
            continue; // no type of its own on this system
        ++known;
        QStringList names;
        for (const QMimeType& type : candidates)
            names << type.name() << type.aliases();
        const bool covered = std::any_of(names.begin(), names.end(),
                                         [&](const QString& name) { return offered.contains(name); });
        EXPECT_TRUE(covered) << "*." << extension.toStdString() << " is " << names.join(", ").toStdString();
    }
    EXPECT_GT(known, 30);
}

} // namespace
} // namespace varno::test
