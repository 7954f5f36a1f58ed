// The tags that tell apart the parts of a list that share a name.
#include "partNameTags.h"

#include <QHash>

QList<int> sharedNameTags(const QStringList &names)
{
    QHash<QString, int> count;
    count.reserve(names.size());
    for (const QString &name : names)
        ++count[name];
    QHash<QString, int> seen;
    QList<int> tags;
    tags.reserve(names.size());
    for (const QString &name : names)
        tags.append(count.value(name) > 1 ? ++seen[name] : 0);
    return tags;
}

QString partNameTagText(int tag)
{
    return tag > 0 ? QStringLiteral("#%1").arg(tag) : QString();
}

QString taggedPartName(const QString &name, int tag)
{
    return tag > 0 ? name + QLatin1Char(' ') + partNameTagText(tag) : name;
}
