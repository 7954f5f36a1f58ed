// Parts of one list that share a name are told apart without renaming any: each carries a tag,
// its place among the parts of that name in list order, shown after the name ("Bracket #2").
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One tag per entry of `names`: 0 for a name no other entry carries, else the entry's 1-based
// place among the entries of that name, in list order. Names compare exactly, case included.
// Pure, any thread.
QList<int> sharedNameTags(const QStringList &names);

// A name as a list writes it with its tag: "Bracket #2"; the name alone for tag 0.
QString taggedPartName(const QString &name, int tag);

// The tag as shown after a name: "#2"; empty for tag 0.
QString partNameTagText(int tag);
