// The parts library: its rows, selection, quantities and stock, as the interface sees them.
#pragma once

#include "importedPart.h"
#include "partLoops.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QPolygonF>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QVariant>

#include <atomic>

// The outline preview a library row carries, ready to draw: `path` is SVG path text, one
// "M x y L … Z" subpath per loop, in a box `width` × `height` whose longer side is
// kOutlinePreviewUnits, with the outer contour's bounding box at the origin. Drawn with the
// odd-even rule, the holes cut out of the contour.
struct OutlinePreview {
    QString path;
    double width = 0.0;
    double height = 0.0;
    // Holes in the path; those past the point budget are left out of the preview.
    int holesShown = 0;
};

inline constexpr double kOutlinePreviewUnits = 1000.0;
// The most distinct points the holes of one preview hold together.
inline constexpr qsizetype kOutlinePreviewHoleBudget = 24000;

// The outcome of reading one drawing file, handed from the import thread to the GUI thread.
struct FileImportResult {
    // The parts read, or exactly one failed row.
    QList<ImportedPart> fileParts;
    bool failed = false;
    // The file's name with suffix, also when the file does not exist.
    QString fileName;
    // The failed row's note; empty when the file gave parts.
    QString reason;
};

// Back end of the parts library. Holds the rows in order with one selection flag each, the
// machine quantity (1..9999) and the stock given to the blank rows of a threaded import.
// GUI thread only; rows are 0-based and an index outside the rows is ignored silently.
class PartImportController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    Q_PROPERTY(int count READ count NOTIFY partsChanged)
    Q_PROPERTY(int loadedCount READ loadedCount NOTIFY partsChanged)
    Q_PROPERTY(int issuesCount READ issuesCount NOTIFY partsChanged)
    Q_PROPERTY(int failedCount READ failedCount NOTIFY partsChanged)
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY partsChanged)
    Q_PROPERTY(int machineQuantity READ machineQuantity WRITE setMachineQuantity NOTIFY machineQuantityChanged)
    Q_PROPERTY(int totalQuantity READ totalQuantity NOTIFY partsChanged)
    // Copies asked of the selected rows beyond what their rows hold (a row holds at most
    // kMaxPartQuantity): asked but never nested.
    Q_PROPERTY(int quantityCut READ quantityCut NOTIFY partsChanged)
    Q_PROPERTY(bool importing READ importing NOTIFY importProgressChanged)
    Q_PROPERTY(int importDone READ importDone NOTIFY importProgressChanged)
    Q_PROPERTY(int importTotal READ importTotal NOTIFY importProgressChanged)
    Q_PROPERTY(QString importCurrentFile READ importCurrentFile NOTIFY importProgressChanged)

public:
    explicit PartImportController(QObject *parent = nullptr);
    // Cancels a running threaded import and waits for its thread, without a time limit.
    ~PartImportController() override;

    // Row maps, each with its outline preview as one bounded path text ("previewPath",
    // "previewWidth", "previewHeight"), its counts ("loopCount", "holeCount") and the tag that
    // tells it from the other rows of its name ("nameTag", sharedNameTags; 0 for a name of its
    // own), never the outline points; cached until the next change, the previews until the
    // outlines change.
    QVariantList parts();
    // The row map of one row, as `parts` holds it; an empty map for an index outside the rows.
    // Reads the cached row alone, so a view can follow an edit without reading the whole list.
    Q_INVOKABLE QVariantMap part(int row);
    // The value under `key` (a row-map key such as "qty" or "selected") of every row, in row
    // order; a key the row maps lack gives an invalid value per row.
    Q_INVOKABLE QVariantList rowValues(const QString &key);
    int count() const { return int(m_records.size()); }
    int loadedCount() const { return countStatus(PartLoaded); }
    int issuesCount() const { return countStatus(PartIssues); }
    int failedCount() const { return countStatus(PartFailed); }
    int selectedCount() const { return int(m_selectedFlags.count(true)); }
    int machineQuantity() const { return m_machineQuantity; }
    // Sum of max(qty, 1) over selected rows that did not fail; 2147483647 when it overflows.
    int totalQuantity() const;
    int quantityCut() const;
    bool importing() const { return !m_importThread.isNull(); }
    int importDone() const { return m_importDone; }
    int importTotal() const { return m_importTotal; }
    QString importCurrentFile() const { return m_importCurrentFile; }

    // Read access for the nesting controller's adoption of the library: one flag per record.
    const QList<ImportedPart> &records() const { return m_records; }
    const QList<bool> &selectedFlags() const { return m_selectedFlags; }

    // Replaces the library with a saved job's part maps, outlines as stored; sets the machine
    // quantity (clamped to 1..9999) without rescaling. Returns the number of rows.
    Q_INVOKABLE int restoreParts(const QVariantList &storedParts, int machineQty = 1);
    // Imports one drawing (a local path or a file URL) on the calling thread, without the import
    // stock; returns the number of rows it produced (1 for a failed file, its one failed row).
    Q_INVOKABLE int importFile(const QString &fileUrl);
    // Starts a background import of the listed drawings: a JavaScript array, a list of texts or
    // URLs, one URL or one text. Progress is reported after every file and all rows are added
    // at the end in one step, unless the library was cleared or replaced meanwhile. Returns the
    // number of files queued; 0 (nothing started) for no files or while an import runs.
    Q_INVOKABLE int importFiles(const QVariant &fileUrls);
    // Asks a running threaded import to stop, inside the file it is reading: that file and the
    // ones after it give no row, the files read before are added, and `noticeReported` says
    // which file was stopped and how many were not imported.
    Q_INVOKABLE void cancelImport();
    // Quantity below 1 becomes 1; no upper limit.
    Q_INVOKABLE void setQuantity(int row, int qty);
    // Trimmed; a blank name is ignored. The rows whose tags the new name changes are edited
    // with it, under "name" and "nameTag".
    Q_INVOKABLE void setName(int row, const QString &name);
    // Trimmed; empty clears the material.
    Q_INVOKABLE void setMaterial(int row, const QString &material);
    // Text such as "3", "3 mm" or "1.5MM" (C-locale point); anything not above 0 clears it.
    Q_INVOKABLE void setThickness(int row, const QString &thickness);
    // Gives the material and thickness to every row that has none.
    Q_INVOKABLE void fillBlankStock(const QString &material, double thickness);
    // Stock for the blank rows of the next threaded imports; emits nothing.
    Q_INVOKABLE void setImportStock(const QString &material, double thickness);
    Q_INVOKABLE void setSelected(int row, bool selected);
    // True selects every row that did not fail and unselects failed rows.
    Q_INVOKABLE void setAllSelected(bool selected);
    // `rows` is a list of row numbers; elements that are no number or no row are skipped.
    Q_INVOKABLE void setSelectedRows(const QVariant &rows, bool selected);
    Q_INVOKABLE void removePart(int row);
    // Removes each listed row once; returns how many were removed.
    Q_INVOKABLE int removeParts(const QVariant &rows);
    // Empties the library and resets the machine quantity to 1; a running threaded import's
    // results are discarded when it ends, also when the library was already empty.
    Q_INVOKABLE void clear();
    // Replaces the library with a demo job's parts rebuilt from their outline lists. Returns
    // the number of rows, or 0 (nothing changed) when the job has no parts.
    Q_INVOKABLE int loadDemoJob(const QVariant &job);
    // Clamped to 1..9999; every row's quantity follows, rounded halves up. A value above the
    // range is told through `noticeReported`, also when 9999 is already set.
    Q_INVOKABLE void setMachineQuantity(int qty);

signals:
    void partsChanged();
    // Rows `first` to `last` (inclusive) changed in place, only under the row-map `keys`: no row
    // was added, removed or moved. Emitted just before the partsChanged of the same change, so
    // that a view may read those rows again instead of the whole list.
    void rowsEdited(int first, int last, const QStringList &keys);
    void machineQuantityChanged();
    void importFailed(const QString &fileName, const QString &reason);
    void importFinished(int added, int failed);
    void importProgressChanged();
    // What the user should know of a request that was done otherwise than asked: a machine
    // quantity kept within its range, an import cancelled before all its files were read.
    void noticeReported(const QString &message);

private:
    // What a row's quantity was when it was last set, and at which machine quantity, so that
    // rescaling always starts from there and never compounds rounding.
    struct QuantityBase {
        qint64 qty = 1;
        int machineQuantity = 1;
        int shownQty = 1;
    };

    int countStatus(int status) const;
    bool isRow(int row) const { return row >= 0 && row < m_records.size(); }
    void appendRow(const ImportedPart &part, bool selected);
    void removeRow(qsizetype row);
    void removeAllRows();
    void rebaseQuantity(qsizetype row);
    // An edit of rows first..last under `keys`: the cached row maps take the new values and
    // rowsEdited then partsChanged are emitted.
    void markRowsEdited(qsizetype first, qsizetype last, const QStringList &keys);
    QVariant rowValue(qsizetype row, const QString &key) const;
    void markLibraryChanged();
    // Tags every row again from the names; true when a tag changed, the span of the rows
    // whose tags did then in `first` and `last` (left alone otherwise).
    bool retagNames(qsizetype *first = nullptr, qsizetype *last = nullptr);
    bool applyMachineQuantity(int qty);
    void rebuildPreviewCache();
    // Rows whose quantity at the machine quantity is more than a row holds, and the most
    // any of them asked.
    struct QuantityCut {
        int rows = 0;
        qint64 largestAsked = 0;
    };
    QString machineQuantityCutNotice(const QuantityCut &cut) const;
    // Adds a file's parts at the machine quantity; the rows it had to cut count into `cut`.
    void appendFileResult(const FileImportResult &result, int *added, QuantityCut *cut);
    // Adds the files read whole; `stoppedFile` is the one a cancel stopped inside (empty when
    // the cancel came between files) and `notImported` counts it and the files not started.
    void mergeImportResults(const QList<FileImportResult> &results, const QString &stoppedFile, int notImported);
    // What to tell of the files of `results` the library already holds parts of, before those
    // results join it; empty when there are none.
    QString repeatedFilesNotice(const QList<FileImportResult> &results) const;
    void startImportThread(const QStringList &entries);
    QVariantMap rowMap(qsizetype row) const;

    QPointer<QThread> m_importThread;
    // Raised by Cancel and when the controller goes: the import thread then stops inside the
    // file it reads.
    std::atomic<bool> m_cancelRequested{false};
    int m_importDone = 0;
    int m_importTotal = 0;
    QString m_importCurrentFile;
    QString m_importStockMaterial;
    double m_importStockThickness = 0.0;
    int m_libraryGeneration = 0;
    // Rows change only through appendRow, removeRow and removeAllRows, which keep the
    // selection flags and the quantity bases index for index with the records.
    QList<ImportedPart> m_records;
    QList<bool> m_selectedFlags;
    QVariantList m_rowCache;
    bool m_rowCacheDirty = true;
    int m_machineQuantity = 1;
    QList<OutlinePreview> m_previewCache;
    bool m_previewCacheDirty = true;
    QList<QuantityBase> m_quantityBases;
    // Row by row, as sharedNameTags gives them for the rows' names; kept by retagNames.
    QList<int> m_nameTags;
};

// Reads one drawing file (a local path or a file URL) into library rows: parts with new ids,
// the file's name and path, a quantity taken from a leading number of the file name ("12x",
// "3 - ", "5_") and notes on skipped outlines; or one failed row that says why. Touches no
// member of `controller`, which it only hands to the readers. Any thread.
FileImportResult importOneFile(PartImportController *controller, const QString &fileUrl);

// The quantity a file's base name asks for: a leading number of 1 to 99999 followed by "_", "-",
// "x" or "X" (blanks allowed around it); 1 otherwise. Thread-safe.
int quantityFromBaseName(const QString &baseName);

// The row note when a base name's leading number is not a quantity of 1 to 99999 (0, 100000,
// more digits than an integer holds), so that the quantity 1 given instead is told: "Quantity
// set to 1 (file name: 100000; 1 to 99999)". Empty when the name asks for nothing or for a
// quantity it gets. Thread-safe.
QString nameQuantityNote(const QString &baseName);

// A text that begins with "file:" is read as a URL and becomes its local file path; any other
// text comes back unchanged.
QString fileUrlToLocalPath(const QString &text);

// The failure reason of a drawing with an outline that `skipped` refuses as too detailed to nest,
// naming the vertices the worst of them keeps after simplifying; empty when none is refused.
// Thread-safe.
QString tooDetailedOutlineReason(const QList<SkippedOutline> &skipped);

// The most vertices an outline refused as too detailed still had after simplifying; 0 when none
// was refused. Thread-safe.
qsizetype tooDetailedVertices(const QList<SkippedOutline> &skipped);

// What a row says of outlines that did not close, with what they took along: per outline
// "Outline not closed at <x>, <y>, <width> × <height> mm (ends <gap> mm apart) — it and the <n>
// outline(s) inside it were left out" ("… — left out" when nothing lay inside it), for the first
// five, then "<n> more outline(s) not closed were left out with the outlines inside them" for the
// others, joined by " · "; empty for none. Thread-safe.
QString unclosedOutlinesNote(const QList<UnclosedOutline> &outlines);

// Writes into the status note of each part a drawing reader gave what the part left out (open
// lines inside it, slivers) and keeps in another form (simplified, repaired, duplicate outlines),
// after what the reader noted of it; and into its drawing's note (`fileNote`) what the drawing
// left out (the outlines that did not close, open lines outside every part), after what the reader
// noted of the drawing, one text shared by the drawing's parts. A part that lost anything, or whose
// drawing did, has status issues. Thread-safe.
void noteWhatPartsLeftOut(QList<ImportedPart> &parts);

// Why a drawing gave no part: the outlines that did not close when they took every part along,
// else `reason` followed by them ("<reason> · Outline not closed at …"); `reason` alone when every
// outline closed. Thread-safe.
QString noPartsReason(const QString &reason, const QList<UnclosedOutline> &unclosed);

// One stored outline: a list of {"x", "y"} maps when its first element is a map, else flat
// numbers x0, y0, x1, y1, … (a trailing odd number is ignored). Unconvertible values read 0.
QPolygonF decodeStoredLoop(const QVariantList &list);

// The preview of a part's loops (loop 0 the outer contour): the contour thinned as
// thinLoopForRow does, with a tolerance of 1/400 of its longer side; then the holes, largest
// bounding box first, each thinned alike and sampled down to at most 65 points and to fewer as
// holes grow many (never below 4), until kOutlinePreviewHoleBudget points are spent; the
// holes left over are not drawn. An empty preview for no loop or a contour of fewer than three
// points or of no extent. Thread-safe.
OutlinePreview outlinePreviewForRow(const QList<QPolygonF> &loops);

// Preview reduction of one loop: loops of 8 points or fewer pass unchanged; otherwise points
// closer than `tolerance` (mm) to the last kept one are dropped and the rest sampled down to at
// most 241 points for an outer loop, 65 for a hole. First and last points always survive.
QPolygonF thinLoopForRow(const QPolygonF &loop, bool isOuter, double tolerance);
