// Naming, quantity and message rules of the nesting controller's own drawing imports.
#pragma once

#include "drawingImportReport.h"

#include <QString>

// The quantity a file name asks for: the whole number at the start of `baseName` (blanks before
// it allowed, no separator needed after it), so "5plate" is 5 and "2024 plate" is 2024. A name
// without leading digits, a number of 1 or less and one beyond the 32-bit range all give 1.
// The caller caps the product with the machine quantity. Thread-safe.
int leadingQuantity(const QString &baseName);

// The error message of a drawing (named by its file name) refused for a too detailed outline
// that still had `vertices` points after simplifying.
QString tooDetailedOutlineMessage(const QString &fileName, qsizetype vertices);

// A report for the library's drawing readers that logs what they meet as the controller's imports
// log it: the loops of each reading ("[NEST-DEBUG] Part <baseName> raw polygons collected = …"
// and a line per loop), each reference frame dropped, each open path skipped, each outline
// simplified or repaired.
DrawingImportReport tracedDrawingImport(const QString &baseName);
