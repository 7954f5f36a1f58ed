// The nesting back end as the interface sees it: the job's parts and sheet stock, the nesting
// settings, the runs, the shown result, the saved-job catalogue and the exports.
#pragma once

#include "engineSlot.h"
#include "importedPart.h"
#include "nestTypes.h"
#include "nestingJobTypes.h"

#include <QElapsedTimer>

#include <functional>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include "saveThread.h"
#include <QVariant>

#include <functional>
#include <thread>

class NestingWorker;
class QTimer;
class PartImportController;
class InstanceLock;
struct ReportParts;

// Where a run sheet came from, so that a result sheet can be given back its full size.
// Lengths in mm; the margins are those applied (all 0 when the sheet was too small for them).
struct RunSheetSource {
    QString name;
    double fullWidth = 0.0;
    double fullHeight = 0.0;
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    QString material;
    double thickness = 0.0;
};

// What a shown nest was made with: the job's stock rows, the part spacing and the four edge
// margins, lengths in mm. The one record that the out-of-date test, the pages and the exports
// read; a stored layout carries it.
struct NestBasis {
    QList<StockSheet> stock;
    double spacing = 0.0;
    QMarginsF margins;
};

// Weights of one result sheet in kg, from its material's density (g/cm³), its thickness and the
// net area of its placed parts. When `known` is false every figure but `density` is 0.
struct SheetWeights {
    bool known = false;
    double density = 0.0;
    double sheetWeight = 0.0;
    double partWeight = 0.0;
    double scrapWeight = 0.0;
    // The strip beyond the right-most part when it is long enough to be kept as stock.
    double remnantWeight = 0.0;
    // What the job uses up: the sheet minus a kept remnant.
    double chargedWeight = 0.0;
    bool remnantKept = false;
};

// One object, created once by the application on the GUI thread and published to QML. Every
// member is GUI-thread only. Invokables never throw: bad rows are ignored, out-of-range values
// are clamped, and refusals and failures are reported through `errorReported`.
class NestingController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList parts READ parts NOTIFY partsChanged)
    Q_PROPERTY(QVariantList sheets READ sheets NOTIFY sheetsChanged)
    Q_PROPERTY(QVariantList materials READ materials NOTIFY partsChanged)
    Q_PROPERTY(int totalQuantity READ totalQuantity NOTIFY totalQuantityChanged)
    // Copies asked of the nestable parts beyond what their rows hold (kMaxPartQuantity each):
    // asked for, never nested.
    Q_PROPERTY(int quantityCut READ quantityCut NOTIFY totalQuantityChanged)
    Q_PROPERTY(int machineQuantity READ machineQuantity NOTIFY machineQuantityChanged)
    Q_PROPERTY(int editRevision READ editRevision NOTIFY editRevisionChanged)
    Q_PROPERTY(QVariantList savedJobs READ savedJobs NOTIFY savedJobsChanged)
    Q_PROPERTY(double spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)
    Q_PROPERTY(double edgeMargin READ edgeMargin WRITE setEdgeMargin NOTIFY edgeMarginChanged)
    Q_PROPERTY(QVariantMap edgeMargins READ edgeMargins NOTIFY edgeMarginChanged)
    Q_PROPERTY(bool isRunning READ isRunning NOTIFY isRunningChanged)
    Q_PROPERTY(bool isCanceling READ isCanceling NOTIFY cancelingChanged)
    Q_PROPERTY(bool isConsolidating READ isConsolidating NOTIFY consolidatingChanged)
    Q_PROPERTY(bool isRefining READ isRefining NOTIFY consolidatingChanged)
    Q_PROPERTY(const QString &consolidationStatus READ consolidationStatus NOTIFY consolidatingChanged)
    Q_PROPERTY(int progressCur READ progressCur NOTIFY progressChanged)
    Q_PROPERTY(int progressTot READ progressTot NOTIFY progressChanged)
    Q_PROPERTY(int progressPlaced READ progressPlaced NOTIFY progressChanged)
    Q_PROPERTY(QVariantList resultPolygons READ resultPolygons NOTIFY resultChanged)
    Q_PROPERTY(QVariantList resultSheets READ resultSheets NOTIFY resultChanged)
    Q_PROPERTY(const QString &resultSummary READ resultSummary NOTIFY resultChanged)
    Q_PROPERTY(double resultSheetW READ resultSheetW NOTIFY resultChanged)
    Q_PROPERTY(double resultSheetH READ resultSheetH NOTIFY resultChanged)
    Q_PROPERTY(bool resultOutOfDate READ resultOutOfDate NOTIFY resultOutOfDateChanged)
    Q_PROPERTY(bool resultPartial READ resultPartial NOTIFY resultChanged)
    // The spacing the shown result was nested with.
    Q_PROPERTY(double resultSpacing READ resultSpacing NOTIFY resultChanged)
    // What the shown result was nested with: "sheets" (stock rows as `sheets` gives them),
    // "spacing" and "margins" ("left", "top", "right", "bottom"), mm.
    Q_PROPERTY(QVariantMap resultBasis READ resultBasisView NOTIFY resultChanged)
    Q_PROPERTY(QStringList fillerParts READ fillerParts NOTIFY fillerPartsChanged)
    Q_PROPERTY(QVariantList utilizationTrend READ utilizationTrend NOTIFY utilizationTrendChanged)
    Q_PROPERTY(double minReusableRemnant READ minReusableRemnant WRITE setMinReusableRemnant
                   NOTIFY minReusableRemnantChanged)
    Q_PROPERTY(const QString &saveState READ saveState NOTIFY saveStateChanged)
    Q_PROPERTY(const QString &saveError READ saveError NOTIFY saveStateChanged)
    Q_PROPERTY(const QString &lastSavedAt READ lastSavedAt NOTIFY saveStateChanged)
    Q_PROPERTY(const QString &currentJobId READ currentJobId NOTIFY currentJobChanged)
    Q_PROPERTY(const QString &currentJobName READ currentJobName NOTIFY currentJobChanged)
    // The id of the library preset the job's stock was taken from and whose values it takes;
    // empty when the job keeps a sheet, gap and edge margins of its own.
    Q_PROPERTY(QString jobPresetId READ jobPresetId NOTIFY sheetsChanged)

public:
    explicit NestingController(QObject *parent = nullptr);
    // Saves nothing beyond a pending autosave, waits for the save pool without a limit, and
    // stops a running worker thread (10 s, then terminated).
    ~NestingController() override;

    // A text beginning with "file://" (case-sensitive) is read as a URL in tolerant mode and
    // becomes its local file path; any other text, plain paths included, comes back unchanged.
    static QString toLocalFilePath(const QString &text);

    // Property reads.
    QVariantList parts() const;
    QVariantList sheets() const;
    QVariantList materials() const;
    int totalQuantity() const;
    int quantityCut() const;
    int machineQuantity() const { return m_machineQuantity; }
    int editRevision() const { return m_editRevision; }
    QVariantList savedJobs() const { return m_savedJobs; }
    double spacing() const { return m_spacing; }
    // The largest of the four margins.
    double edgeMargin() const;
    QMarginsF currentEdgeMargins() const
    {
        return QMarginsF(m_marginLeft, m_marginTop, m_marginRight, m_marginBottom);
    }
    QVariantMap edgeMargins() const;
    bool isRunning() const { return m_isRunning; }
    bool isCanceling() const { return m_isCanceling; }
    bool isConsolidating() const { return m_isConsolidating; }
    bool isRefining() const { return m_isRefining; }
    QString consolidationStatus() const { return m_consolidationStatus; }
    int progressCur() const { return m_progressCur; }
    int progressTot() const { return m_progressTot; }
    int progressPlaced() const { return m_progressPlaced; }
    // The two result views; the first read of each after a change of the result rebuilds it.
    QVariantList resultPolygons() const;
    QVariantList resultSheets() const;
    QString resultSummary() const { return m_resultSummary; }
    double resultSheetW() const { return m_resultSheetW; }
    double resultSheetH() const { return m_resultSheetH; }
    // A result is shown, and the parts or the stock it was nested from have changed since.
    bool resultOutOfDate() const { return m_resultOutOfDate; }
    // The shown result is what a nest run stopped during placement had placed: part of a nest.
    bool resultPartial() const { return m_resultPartial; }
    double resultSpacing() const { return m_resultBasis.spacing; }
    const NestBasis &resultBasis() const { return m_resultBasis; }
    QVariantMap resultBasisView() const;
    QStringList fillerParts() const;
    QVariantList utilizationTrend() const { return m_utilizationTrend; }
    double minReusableRemnant() const { return m_minReusableRemnant; }
    QString saveState() const { return m_saveState; }
    QString saveError() const { return m_saveError; }
    QString lastSavedAt() const { return m_lastSavedAt; }
    QString currentJobId() const { return m_currentJobId; }
    // The catalogue name of the current job, or empty.
    QString currentJobName() const;
    QString jobPresetId() const;

    // Negative values store 0; a value equal to the stored one (relative test, unclamped
    // argument) emits nothing.
    void setMinReusableRemnant(double mm);
    // Used when a stored job is opened: clamps to 1..9999 and never rescales part quantities.
    void restoreMachineQuantity(int qty);
    // The parts library this controller adopts from; not owned, may be null. Moves the
    // connection of the library's `partsChanged` from the previous importer to this one.
    void setPartImportController(PartImportController *importer);
    // The lock this process holds on the data folder; not owned, may be null (no check). Every
    // catalogue write first confirms that the lock is still this process's own, writing it
    // again when it was removed (and then taking in what another process wrote into the
    // catalogue meanwhile), and refuses with a message when another process holds it.
    void setInstanceLock(InstanceLock *lock);

    // Read access for the job store, the imports and the runs.
    const QList<NestingPartEntry> &partEntries() const { return m_parts; }
    const QList<StockSheet> &stockSheets() const { return m_sheets; }
    const QList<NestingPartEntry> &fillerEntries() const { return m_fillers; }
    // A part whose copies a nest run hands to the worker: checked, valid and of a positive size.
    static bool isNestablePart(const NestingPartEntry &part);
    // Appends parts to the filler list (the filler import's last step) and emits
    // `fillerPartsChanged`; an empty list changes nothing.
    void appendFillerEntries(const QList<NestingPartEntry> &entries);

    // Job store: the data folder and its files. GUI thread unless a member says otherwise.
    // Resolves the data folder ("Varnisk-data" beside the file named by APPIMAGE, else a
    // portable "Varnisk-data" beside the program, else the application configuration
    // folder), creates it and returns the path of the catalogue "jobs.json" inside it.
    QString dataDirectory() const;
    // The path of the "jobs" folder beside the catalogue. Forming it, or a path inside it,
    // creates nothing: only a write makes the folder.
    QString jobsFolderPath() const;
    // The parts file and stored result of a job; existence is not tested. An id that is not
    // a job id (see isValidJobId) gives an empty path and a warning, so no file outside the
    // jobs folder can ever be named.
    QString jobFilePath(const QString &jobId) const;
    QString resultFilePath(const QString &jobId) const;
    // A job id is a UUID in the 36-character hyphenated form without braces, or the id of a
    // built-in demo job ("demo-" and digits). Any thread.
    static bool isValidJobId(const QString &jobId);
    // Writes one JSON document through a save file that replaces `path` only on commit, so a
    // failure leaves the previous file as it was; the file and then its folder are synced to the
    // disk, so that a committed write survives a power cut. A missing parent folder is an
    // error: the path may be the user's. Returns false on failure and then stores the file's
    // error text in `error` when given. Any thread.
    static bool writeJsonAtomically(const QString &path, const QJsonDocument &document,
                                    QString *error = nullptr,
                                    QJsonDocument::JsonFormat format = QJsonDocument::Indented);
    // The same for a file of the data folder (catalogue, parts and result files): the folder
    // it belongs in is made first, since reading never makes it. Any thread.
    static bool writeDataFileAtomically(const QString &path, const QJsonDocument &document,
                                        QString *error = nullptr,
                                        QJsonDocument::JsonFormat format = QJsonDocument::Indented);
    // `writeJsonAtomically` for text already made.
    static bool writeTextAtomically(const QString &path, const QByteArray &text,
                                    QString *error = nullptr);
    // The same for text already made, for a write that must own what it writes.
    static bool writeDataBytesAtomically(const QString &path, const QByteArray &text,
                                         QString *error = nullptr);
    // Writes `savedJobs` to the catalogue; a failure is reported through `errorReported`.
    // Does not announce the change.
    void saveJobsCatalogue();
    // The start-up read and repair of the catalogue; the constructor calls it once.
    void loadSavedJobsFromDisk();
    // Whether some catalogue entry has exactly this name (case-sensitive, untrimmed).
    bool jobNameExists(const QString &name) const;
    // Stamps the entry's "modifiedAt", writes and announces the catalogue; an index outside
    // the catalogue does nothing.
    void touchJobModified(int index);

    // Job parts file content. Pure functions of their arguments, callable from any thread.
    // Quantities below 1 are written as 1; placeholder sheets are left out.
    static QJsonObject jobToJson(const QList<NestingPartEntry> &parts,
                                 const QList<StockSheet> &sheets, double spacing,
                                 int machineQty, const QMarginsF &edgeMargins);
    // Edge margins as stored: an array of four numbers, left, top, right, bottom (mm). Reading
    // gives false, and leaves `margins` alone, for anything else.
    static QJsonArray marginsToJson(const QMarginsF &margins);
    static bool marginsFromJson(const QJsonValue &value, QMarginsF *margins);
    // One outline from either stored form: a flat [x0, y0, x1, y1, ...] array (an odd last
    // number is ignored) or an array of {"x", "y"} objects (a missing coordinate reads 0).
    static QPolygonF readOutline(const QJsonArray &outline);
    // A stored part or sheet as the job holds it; values of the wrong JSON type read as the
    // field's default. Sheets always come back disabled; parts without a part id get a new
    // one; bounding rectangles are anchored at (0, 0).
    static NestingPartEntry partFromJson(const QJsonObject &part);
    static StockSheet sheetFromJson(const QJsonObject &sheet);
    // A sheet as the parts file and a job document store it, `enabled` included.
    static QJsonObject sheetToJson(const StockSheet &sheet);

    // Stored results. A flat outline is [x0, y0, x1, y1, ...] with every coordinate rounded to
    // 0.001 mm (halves away from zero); reading takes the pairs in order, a non-number reads 0
    // and an odd last number is ignored. Pure, any thread.
    static QJsonArray flatOutlineArray(const QPolygonF &outline);
    static QPolygonF readFlatOutline(const QJsonArray &array);
    // The same flat form with every coordinate as it is: the parts file's outlines, and the
    // points of a stored copy that others are stored as moves of.
    static QJsonArray exactOutlineArray(const QPolygonF &outline);
    // What an export wrote: the PDF nesting report or the R12 DXF.
    enum class ExportKind { Report, Dxf };
    // Marks the current job exported after a report or DXF export was written; a draft stays
    // a draft. Remembers which layout the export of that kind was written from. GUI thread.
    void markJobExported(ExportKind kind);
    // A digest of a layout's sheets and placed outlines: equal digests, the same layout. Pure.
    static QByteArray layoutDigest(const QList<SheetNestResult> &sheets);
    // Where the consolidation status is the pass's "no sheet reduction" line for the layout
    // shown, says after it which of the last report and the last DXF of `jobId` were written
    // from that very layout, and tells `consolidatingChanged` when that changes the line.
    // Called when the pass ends, when an export is written and when the layout is edited. GUI
    // thread.
    void sayWhetherSavedExportIsCurrent(const QString &jobId);

    // Part identity for the autosave's fork check: name, bounding size in 0.01 mm and the
    // number of outlines ("Plate|12000x8050|3"). Pure, any thread.
    static QString partKey(const NestingPartEntry &part);
    static QSet<QString> jobPartKeys(const QList<NestingPartEntry> &parts);

    // Job summaries shown in the job lists. Pure, any thread.
    // The five summary keys computed from a parts-file object.
    static QVariantMap jobSummaryFields(const QJsonObject &job);
    // What a job's catalogue entry records of the parts file `job` written from `parts`: the
    // summary keys, "partTypeCount", "partCount" (valid rows, each at least 1) and "sheetCount".
    static QVariantMap jobEntryFigures(const QList<NestingPartEntry> &parts,
                                       const QJsonObject &job);
    // "", the one value shared by every part and sheet that sets `key`, or "Mixed".
    static QString stockSummary(const QJsonArray &parts, const QJsonArray &sheets,
                                const QString &key, bool numeric);
    // Starts the one background task that fills in missing summaries, when any entry needs
    // it; the constructor calls it once. Returns whether a task was started.
    bool backfillJobSummaries();
    // Waits for the backfill task's thread to end, when one was started; GUI thread.
    void joinSummaryBackfill();
    // Merges summaries (by job id) into entries that still have none; GUI thread.
    void applyJobSummaries(const QHash<QString, QVariantMap> &summaries);

    // The shown result in full sheet geometry (sheet size, margins, coordinates from the sheet
    // corner), in sheet order.
    const QList<SheetNestResult> &nestResultSheets() const { return m_nestResults; }
    // Behind the shown result: copy id -> partId of the run's copies, and partId -> the part's
    // name at run start.
    const QHash<int, QString> &resultCopyPartIds() const { return m_copyPartIds; }
    const QHash<QString, QString> &resultPartIdNames() const { return m_partIdNames; }
    // Weights of one result sheet in full sheet geometry. GUI thread; never fails.
    SheetWeights sheetWeights(const SheetNestResult &sheet) const;

    // How a prepared run thread is started, after its worker is moved to it and wired; the
    // default starts the thread with inherited priority. Tests install their own to stand in
    // for the worker. An empty function restores the default.
    using WorkerStarter = std::function<void(QThread &thread, NestingWorker &worker)>;
    void setWorkerStarter(WorkerStarter starter);

    // Settings (mm). Values not above 0 are stored as 0; unchanged values emit nothing.
    Q_INVOKABLE void setSpacing(double mm);
    Q_INVOKABLE void setEdgeMargin(double mm);
    Q_INVOKABLE void setEdgeMargins(double left, double top, double right, double bottom);

    // Job parts list rows. A row outside the list makes a call do nothing.
    Q_INVOKABLE void setPartChecked(int row, bool checked);
    // Quantity below 1 stores 1, above 9999 stores 9999.
    Q_INVOKABLE void setPartQuantity(int row, int qty);
    // Clamped to 1..9999; rescales every part's quantity so the count per set is kept.
    Q_INVOKABLE void setMachineQuantity(int qty);
    // max(qty, 1) of the row; 1 for a row outside the list.
    Q_INVOKABLE int partQuantity(int row) const;
    Q_INVOKABLE void setPartThickness(int row, double mm);
    Q_INVOKABLE void setPartMaterial(int row, const QString &mat);
    // Gives the material to rows with an empty one and the thickness to rows without one.
    Q_INVOKABLE void fillBlankPartStock(const QString &material, double thickness);
    Q_INVOKABLE void removePart(int row);

    // Sheet stock list. Row lists accept numbers and texts holding whole numbers; other
    // elements and rows outside the list are skipped.
    Q_INVOKABLE void addSheet();
    Q_INVOKABLE void duplicateSheet(int row);
    Q_INVOKABLE void duplicateSheets(const QVariantList &rows);
    Q_INVOKABLE void removeSheet(int row);
    Q_INVOKABLE void removeSheets(const QVariantList &rows);
    // Enables exactly the listed sheets.
    Q_INVOKABLE void setRunSheetSelection(const QVariantList &rows);
    Q_INVOKABLE void setSheetEnabled(int row, bool en);
    Q_INVOKABLE void setSheetDefault(int row);
    Q_INVOKABLE void setSheetName(int row, const QString &name);
    // Ties the row to the interface's sheet preset of that id (empty: the job's own row). It
    // describes where the row came from and changes no run.
    Q_INVOKABLE void setSheetPresetId(int row, const QString &presetId);
    Q_INVOKABLE void setSheetSize(int row, double w, double h);
    Q_INVOKABLE void setSheetThickness(int row, double mm);
    Q_INVOKABLE void setSheetMaterial(int row, const QString &mat);
    Q_INVOKABLE void setSheetQuantity(int row, int qty);
    Q_INVOKABLE void setSheetAutoQuantity(int row, bool enabled);
    // The interface's sheet preset library, handed over whole on every change: maps with
    // "presetId", "name", "material", "length" (mm along X), "width" (mm along Y), "thickness"
    // (a number), "gap" (left out when the preset has none), "margins" ({"top", "right",
    // "bottom", "left"}) and "isDefault". A job whose sheet row carries a preset's id takes
    // that preset's name, size, material, thickness, gap and edge margins: the open job at
    // once, a closed one when it is opened, and the status of every closed job's nest follows
    // at once. Rows without an id in the library, and jobs without such a row, keep their own.
    Q_INVOKABLE void setSheetPresets(const QVariantList &presets);

    // Material densities in g/cm³.
    Q_INVOKABLE double materialDensity(const QString &material);
    Q_INVOKABLE double defaultMaterialDensity(const QString &material);
    Q_INVOKABLE void setMaterialDensity(const QString &material, double gPerCm3);

    // Replaces the job's parts with the library's selected rows; returns the number of parts
    // then held, or -1 (with `errorReported`) when no part importer is connected.
    Q_INVOKABLE int adoptImportedParts();
    Q_INVOKABLE void clearResult();
    // Replaces the job's parts with the seven demo parts (40 pieces), machine quantity 1.
    Q_INVOKABLE void seedDemoParts();
    // Empties the job's parts and leaves the current job; fillers and the result stay.
    Q_INVOKABLE void clearParts();
    // Appends a 100 × 100 mm square part whose quantity is the machine quantity.
    Q_INVOKABLE void addBlankPart();
    // Drawing imports straight into the job's part list (a file URL or a local path). The
    // drawing is read by the parts library's reader (importDxfFile, importSvgFile), and each
    // part it gives is appended with its holes and notes, named "<base name>#<n> (svg)" or
    // "(dxf)", with the quantity of the file name's leading number times the machine quantity,
    // capped at kMaxPartQuantity. They return the
    // number of parts appended and report every failure through `errorReported`; on success
    // the part-change signals, `sheetsChanged` when placeholder sheets went, and
    // `partsImported` unless the import is a filler import.
    Q_INVOKABLE int importSvg(const QString &fileUrl);
    Q_INVOKABLE int importDxf(const QString &fileUrl);
    // A raster image as a rectangle of 0.25 mm per pixel: only its size is read. Returns 1 and
    // sends the notice that the outline is only the bounding box, or 0 with `errorReported`.
    Q_INVOKABLE int importImage(const QString &fileUrl);
    // "empty", "mixed", "rectangles", "circles", "mosaic" or "sheetmetal", in any letter
    // case. An unknown name leaves the job as it is and reports "Unknown template: <name>".
    Q_INVOKABLE void loadTemplate(const QString &name);
    Q_INVOKABLE bool saveJob(const QString &fileUrl);
    Q_INVOKABLE bool loadJob(const QString &fileUrl);
    Q_INVOKABLE QString createSavedJob(const QString &requestedName);
    Q_INVOKABLE QString createSavedJob();
    Q_INVOKABLE QString adoptJobNamed(const QString &name);
    // Makes the job's parts, already adopted from a demo job the library loaded, a saved job of
    // the demo's "name" with the demo's own "sheets" and "spacing"; its entry is marked "demo"
    // and dated `madeAt` (the demo's date; now when invalid). A job of that name already saved
    // is made current instead, as `adoptJobNamed` does. Returns the job id, or empty.
    Q_INVOKABLE QString adoptDemoJob(const QVariantMap &demo, const QDateTime &madeAt);
    Q_INVOKABLE QString ensureJobForLoadedParts();
    // True when the job has parts that no catalogue entry owns.
    Q_INVOKABLE bool hasUnsavedParts() const;
    Q_INVOKABLE QVariantMap jobGeometry(const QString &jobId);
    Q_INVOKABLE QVariantMap jobPreview(const QString &jobId);
    Q_INVOKABLE int loadJobPartsIntoLibrary(const QString &jobId);
    Q_INVOKABLE bool loadSavedJob(const QString &name);
    Q_INVOKABLE bool loadSavedJobById(const QString &jobId);
    Q_INVOKABLE void renameSavedJobById(const QString &jobId, const QString &newName);
    Q_INVOKABLE void deleteSavedJobById(const QString &jobId);
    Q_INVOKABLE QString duplicateSavedJob(const QString &jobId);
    Q_INVOKABLE bool restoreStoredResult(const QString &jobId);
    Q_INVOKABLE bool hasStoredResult(const QString &jobId);
    Q_INVOKABLE void discardJobResult(const QString &jobId);
    Q_INVOKABLE void setJobStatus(const QString &jobId, const QString &status);
    Q_INVOKABLE void setJobFavorite(const QString &jobId, bool favorite);
    // A copy of the catalogue entry, or an empty map for an unknown id.
    Q_INVOKABLE QVariantMap jobById(const QString &jobId) const;
    // Entries left with a run in progress or marked "interrupted", in catalogue order.
    Q_INVOKABLE QVariantList interruptedJobs() const;
    // What the start-up read of the catalogue has to tell the user (a damaged catalogue kept
    // aside and rebuilt), handed out once: a second call returns nothing.
    Q_INVOKABLE QStringList takeStartupNotices();
    Q_INVOKABLE void clearInterruptedFlag(const QString &jobId);
    Q_INVOKABLE QString ensureCurrentJob(const QString &preferredName);
    Q_INVOKABLE QString ensureCurrentJob();
    Q_INVOKABLE void autosaveCurrentJob();
    Q_INVOKABLE void saveNow();
    // Before the window closes: answers an open fork question as leaving the job does, writes
    // what is left unsaved and waits for it. False when an edit could still not be written
    // (`saveError` says why); the edit is then kept, unsaved, while the controller lives.
    Q_INVOKABLE bool saveBeforeClose();
    Q_INVOKABLE void keepEditingCurrentJob();
    Q_INVOKABLE void forkIntoNewJob();
    Q_INVOKABLE void setRunTimeLimitMinutes(int minutes);
    Q_INVOKABLE int runTimeLimitMinutes() const { return m_runTimeLimitMinutes; }
    Q_INVOKABLE bool runTimeLimitConfigured() const { return m_runTimeLimitConfigured; }
    // Milliseconds of the run in progress, else of the last run.
    Q_INVOKABLE qlonglong runElapsedMs() const;
    Q_INVOKABLE void runNest();
    Q_INVOKABLE void cancel();
    Q_INVOKABLE void optimizeNest();
    // Imports an SVG file (by its suffix) or else a DXF file as above, but into the filler
    // list instead of the job's parts, then asks for the fillers' tab. Refused while a run
    // is placing parts.
    Q_INVOKABLE void addFillerParts(const QString &fileUrl);
    // Empties the filler list; an empty list emits nothing.
    Q_INVOKABLE void clearFillers();
    Q_INVOKABLE void runFillFreeSpace();
    Q_INVOKABLE bool moveResultPart(int sourceSheet, int sourceGroupIndex, int targetSheet,
                                    double dx, double dy);
    Q_INVOKABLE bool rotateResultPart(int sheet, int groupIndex, double degrees);
    // A quarter turn: the three-argument form with 90 degrees.
    Q_INVOKABLE bool rotateResultPart(int sheet, int groupIndex);
    Q_INVOKABLE bool exportReport(const QString &fileUrl);
    Q_INVOKABLE bool exportSheetSummary(const QString &fileUrl, int sheetIndex);
    Q_INVOKABLE bool exportDxf(const QString &fileUrl);
    // Asks the interface to show tab `idx`; nothing else.
    Q_INVOKABLE void goToTab(int idx);

signals:
    void partsChanged();
    void totalQuantityChanged();
    void machineQuantityChanged();
    void partEdited(int row);
    void editRevisionChanged();
    void sheetsChanged();
    void spacingChanged();
    void minReusableRemnantChanged();
    void materialDensitiesChanged();
    void edgeMarginChanged();
    void isRunningChanged();
    void cancelingChanged();
    void consolidatingChanged();
    void progressChanged();
    void resultChanged();
    void resultOutOfDateChanged();
    void fillerPartsChanged();
    void utilizationTrendChanged();
    void errorReported(const QString &msg);
    void noticeReported(const QString &msg);
    void resultEditFeedback(const QString &message, bool accepted);
    void partsImported(int addedCount);
    void jobForked(const QString &newJobId, const QString &newName);
    void requestTabIndex(int idx);
    void savedJobsChanged();
    // The preview of a job whose parts file was read aside is ready: ask `jobPreview` again.
    void jobPreviewReady(const QString &jobId);
    void currentJobChanged();
    void saveStateChanged();
    void forkDecisionRequested(const QString &jobName, int addedCount);

private slots:
    // Re-adopts the library into the current saved job when the library changes.
    void onImportedPartsChanged();
    // Worker results, queued from the worker thread.
    void onWorkerProgress(int cur, int placed, int total);
    void onWorkerPreliminary(const QList<SheetNestResult> &sheetResults, int totalRequested,
                             int totalPlaced);
    void onWorkerFinished(const QList<SheetNestResult> &sheetResults, int totalRequested,
                          int totalPlaced);
    void onLiveResult(const QList<SheetNestResult> &sheetResults);
    void onUtilizationTrend(const QVariantList &points);
    void onRefinementStatus(const QString &status);
    // Stops an optimise run when the job it refines is edited.
    void discardRefinementOnEdit();
    void onRunLimitTimeout();
    // The nest run's thread has ended: forgets the worker and ends what the results left open.
    void onNestThreadFinished();
    // The optimise or fill run's thread has ended: forgets the worker, ends a cancel and, for a
    // fill, the running state.
    void onOptimiseThreadFinished();
    void onFillThreadFinished();

private:
    // Position of the first catalogue entry whose "jobId" equals `jobId`; -1 for an empty id.
    int savedJobIndex(const QString &jobId) const;
    // Offers every catalogue entry, in order, to `change`; when any call reports a change,
    // writes and announces the catalogue once.
    void changeEachJob(const std::function<bool(QVariantMap &)> &change);
    // Offers the entry of `jobId` to `change`; when it reports a change, puts it back and either
    // touches it (`touch`: "modifiedAt", write, announce) or only writes and announces. False,
    // with nothing written, for an unknown id or no change.
    bool changeJobEntry(const QString &jobId, const std::function<bool(QVariantMap &)> &change,
                        bool touch);
    // The start-up read's answer to a catalogue whose text does not read as a list, and to one
    // that is there but cannot be read at all (`reason`), of which `listed` jobs were listed
    // again: keeps the file at `cataloguePath` aside and queues the notice for the user. When
    // it cannot be kept aside, nothing is written over it (see catalogueMayBeWritten).
    void recoverDamagedCatalogue(const QString &cataloguePath, int listed);
    void catalogueNotRead(const QString &cataloguePath, const QString &reason, int listed);
    // Keeps the readable catalogue with `broken` entries that name no job and `repeated` ones
    // that repeat an earlier entry's id aside, and tells the user once for each kind.
    void keepBrokenEntriesAside(const QString &cataloguePath, int broken, int repeated);
    // False while the catalogue file is one the start could not keep aside and it is still
    // there and still cannot be kept: then nothing may be written over it.
    bool catalogueMayBeWritten();
    // "Could not write saved-jobs catalogue: <error>", as a start-up notice while the
    // controller is being made, else through `errorReported`.
    void reportCatalogueWriteFailure(const QString &error);
    // After the lock of the data folder was found gone and written again: takes what another
    // process wrote into the catalogue meanwhile into the job list (see JobStoreMerge::merge)
    // and says what it took, so that the next write keeps it.
    void takeInCatalogueWrittenMeanwhile();
    // Queues, on the save thread, a new record for every job whose entry's record (name,
    // status, favourite, creation date, export mark) differs from the one last given to its
    // parts file.
    void syncJobRecords();
    // Writes `record` into the parts file at `path` when it is a job's object and records
    // something else; anything else there is left alone. Save thread.
    static void updateJobRecord(const QString &path, const QByteArray &recordText);
    // Gives every entry left with a run in progress the status "interrupted".
    void markInterruptedRuns();
    // Whether an id from the interface may name a job's files; logs a warning for one that
    // may not.
    bool acceptJobId(const QString &jobId) const;
    // A name not used by any entry but `except`: `base`, else "<base> (2)", "(3)", ...
    QString uniqueJobName(const QString &base, int except) const;
    // Replaces the job's parts with the library's selected rows and takes over its machine
    // quantity without rescaling.
    void adoptPartsFromLibrary(const PartImportController &importer);
    // Gives every part without an id a fresh 32-digit lower-case hexadecimal one.
    void ensurePartIds();
    // Ids, change signals and autosave after the list was replaced, then placeholder pruning.
    void finishPartListChange();
    // Empties the job's parts, sets the machine quantity back to 1 without rescaling, then
    // takes `entries` as the new list and finishes the change.
    void startPartList(QList<NestingPartEntry> entries);
    // Removes placeholder sheets from the job's list; signals and arms the autosave when any
    // went.
    void pruneSheetsAfterPartChange();
    // Arms the autosave after an edit of the job.
    void scheduleAutosave();
    // Adds the parts a library reader gave for the drawing `fileName` to the job's list, in their
    // order: each named "<baseName>#<n> (<kind>)" (n from 1), with the machine quantity times the
    // quantity the base name asks for (leadingQuantity, capped), its outlines, and the notes a
    // library row of it would carry (noteWhatPartsLeftOut), a part with issues flagged as a
    // warning. Then tells of the outlines simplified to be nested, and ends the import as every
    // change of the list ends. Returns the number added.
    int addDrawingParts(QList<ImportedPart> parts, const QString &baseName, const QString &fileName,
                        const QString &kind);
    bool isSheetRow(int row) const { return row >= 0 && row < m_sheets.size(); }
    bool isPartRow(int row) const { return row >= 0 && row < m_parts.size(); }
    // The valid, distinct rows of a QML row list, ascending.
    QList<int> sheetRowsFrom(const QVariantList &rows) const;
    void sheetsEdited();

    // Runs. `addRunSheet` appends the sheet's usable area to `runSheets` and its source to
    // `m_runSheetSources`, skipping disabled sheets and sheets without positive size; a sheet
    // whose edge margins leave no usable area is refused with `errorReported` naming it and its
    // margins (`sheetTooSmallForMarginsMessage`).
    void addRunSheet(const StockSheet &sheet, QList<RunSheet> &runSheets);
    QString sheetTooSmallForMarginsMessage(const StockSheet &sheet) const;
    void armRunLimitTimer();
    void startRunClock();
    void stopRunClock();
    // Why a run is asked to stop. A Stop or the time limit keeps what the run has placed so far;
    // leaving or deleting its job keeps nothing of it, on screen or on disk.
    enum class CancelReason { None, UserStop, TimeLimit, LeavingJob, DeletingJob };
    // `cancel` with its reason. A reason that drops the layout overrides a Stop given before it,
    // while the run still has to end.
    void cancelRun(CancelReason reason);
    // The stopping run's layout goes with its job: nothing of it is shown or stored.
    bool cancelDropsLayout() const;
    // Ends a run whose job went while it was stopping: no layout, no summary, no status text.
    void dropStoppedRun();
    // Sets the worker's stop flag and the running engine's cancel flag.
    void stopWorker();
    // Deletes the ended run thread and its worker and empties the engine slot.
    void releaseWorkerThread();
    // Hands a prepared run thread to the worker starter, after a last handler of its end that
    // releases what the thread did (threadEndOrder.h). Call it once the run's own connections
    // to the thread are made.
    void startWorkerThread();
    // The "Too many pieces" refusal when `copies` copies numbered from `firstId` would reach the
    // ids that stand for pairs of copies; empty when they fit.
    static QString copyLimitRefusal(qint64 copies, qint64 firstId);
    // The worker inputs of the copies of `part` (at least one), numbered from `nextId` on;
    // returns the number of copies added.
    static int appendPartCopies(const NestingPartEntry &part, int nextId,
                                QList<QPolygonF> &polygons, QList<QString> &names,
                                QList<int> &ids);
    // A result list in worker form (usable size, margins 0, coordinates from the usable area's
    // corner); rebuilds `m_runSheetSources` from the sheets' own sizes and margins.
    QList<SheetNestResult> seedWorkerWithResult(const QList<SheetNestResult> &results);
    // The one operation behind the move and rotate invokables; reports through
    // `resultEditFeedback` exactly once.
    bool applyResultEdit(int sourceSheet, int sourceGroupIndex, int targetSheet, double dx,
                         double dy, double degrees);

    // Results. Worker sheets come on the usable area of their run sheet; this gives each back
    // the size, margins, material and thickness of its source and moves it off the margins.
    void restoreFullSheetGeometry(QList<SheetNestResult> &sheets) const;
    // Makes `sheets` the shown result and takes over its first sheet's figures and outlines;
    // `partial` marks a layout a Stop during placement cut short.
    void showResult(const QList<SheetNestResult> &sheets, bool partial = false);
    // Both result views are built again at their next read.
    void markResultListsStale();
    // The views go stale, then `resultChanged` is emitted.
    void markResultChanged();
    // The run's summary line: placed and requested copies and sheets, with the unplaced copies
    // and the copies asked beyond what a part row holds.
    QString runSummaryLine(int placed, int requested, qsizetype sheets) const;
    // The library preset whose id the first such row of the job's stock carries, or null.
    const SheetPreset *presetOfJob() const;
    // Gives the job the values of its preset (see setSheetPresets) through the setters, so each
    // change is announced, saved and judged against the shown nest as an edit would be.
    void takeValuesOfJobPreset();
    // Re-judges the nest of every job but the open one against the library: a closed job's
    // entry keeps what its nest took from its preset (`nestPresetRecord`).
    void judgeClosedJobsByPresets();
    // What the shown nest took from the job's preset and whether it is current apart from
    // those values; empty when the job uses no preset or its nest was not made on it.
    QVariantMap nestPresetRecord() const;
    // The shown nest agrees with the job in everything its preset does not give: the parts and
    // every stock value but the preset's own, and the spacing when the preset has no gap.
    bool nestCurrentApartFromPreset() const;
    // The same, given what partsDifferFromResult says now.
    bool nestCurrentApartFromPreset(bool partsDiffer) const;
    // The same for the current job, true while no layout of that job is shown.
    bool shownNestCurrentForJob() const;
    // Empties the shown result: sheets, first-sheet outlines and names, summary; the shown sheet
    // size becomes `sheetW` × `sheetH`. Announces nothing.
    void clearShownResult(double sheetW, double sheetH);
    // Shows that empty result: clears it, announces it, empties the utilisation trend and ends
    // any consolidation status, with their change signals in that order.
    void showEmptyResult(double sheetW, double sheetH);
    // Drops the elapsed time and the consolidation text of the last run: they describe the
    // run of the job that was shown, not the one shown next. Not during a run.
    void forgetRunOutcome();
    // Shows no result at all: the empty result of no size, the progress counters at 0 and the
    // last run's outcome forgotten, each announced. Stops nothing and touches no stored result.
    void showNoResult();
    void buildResultLists() const;
    void buildResultPolygons() const;
    // Out of date: the parts now nestable differ in copies or names from those the result's
    // copy table was built for, or the stock, spacing or edge margins differ from the result's
    // basis. Recomputed on every change of the parts, the stock, the spacing or the result; a
    // change of the answer is announced and settles the job's status in the catalogue.
    bool partsDifferFromResult() const;
    // Takes the job's stock, spacing and edge margins as the basis of the result: at the start
    // of a nest run, and for what a stored result does not record.
    void noteResultBasis();
    // The basis as the stored result carries it, and read back from it. A layout stored without
    // it (by an older build) takes the stock, spacing and margins its job opened with.
    QJsonObject resultBasisJson() const;
    void readResultBasis(const QJsonObject &stored);
    void refreshResultOutOfDate();
    // Turns a "nested" or "exported" entry of the shown result's job into a draft while that
    // result is out of date, and gives a draft made so its status back once the result is
    // current again; the stored layout and its figures are left as they are. True when the
    // entry changed.
    bool markEntryOutOfDate(const QString &jobId, QVariantMap &entry) const;
    // Gives an entry that is a draft only while its nest is out of date its nest's status back;
    // true when the entry changed.
    static bool clearOutOfDateDraft(QVariantMap &entry);
    // Makes a nested or exported entry a draft while its nest is out of date; true when the
    // entry changed.
    static bool markOutOfDateDraft(QVariantMap &entry);
    // Writes `nestPresetRecord` into the entry; true when the entry changed.
    bool noteNestPreset(QVariantMap &entry) const;
    // The same for the entry of a run's job while that job is the one shown.
    void noteNestOfShownJob(QVariantMap &entry) const;
    // The same for the entry of the shown result's job, at once: when a job is opened, and
    // whenever the verdict on its result changes.
    void settleStatusOfShownJob();
    QString partKeyOf(const PlacedGroup &group) const;
    QHash<QString, int> requestedByKey() const;
    // The tag of each job part that shares its name with another (sharedNameTags over the
    // parts list), by part id; parts with a name of their own are left out.
    QHash<QString, int> partNameTagsById() const;
    // The parts as the PDF exports list them: keyed like the result views (partKeyOf), with
    // their names and tags, own sizes and requested counts.
    ReportParts reportParts() const;
    // Density in g/cm³ for a material name: the user's override, else the built-in table.
    double densityOf(const QString &material) const;

    // The job store's side of a run: the catalogue's run marks, the stored result and the
    // autosave after placement. They act on the job that was current when the run started.
    void markRunStarted();
    void markRunFinished(bool withResult);
    // Placement has given the run's job a layout: it is "nested" once the layout is stored,
    // and stays marked as running until the run ends, so a crash in the later stages leaves it
    // "interrupted".
    void markPlacementResult(bool layoutStored);
    void clearExportedMark();
    // True when the layout was written to the run's job.
    bool storeNestResult();
    // A stored layout that is no nest of its job (`what` says why, as a clause after "The
    // stored layout of <job>") is moved aside under "<file>.<stamp>.<kind>", the job's entry
    // loses its result figures and reads "draft", and the user is told once.
    void setStoredLayoutAside(const QString &jobId, const QString &kind, const QString &what);
    // The catalogue name of the job, or its id when it has none.
    QString jobDisplayName(const QString &jobId) const;
    void autosaveAfterPlacement();
    // At exit during a nest run's consolidation, whose final result will not come: stores the
    // last complete result into the run's job as the final result would.
    void keepLayoutOfUnfinishedConsolidation();
    // Before a run is tied to the current job: writes (or forks) an edit still waiting for
    // its save. False, with the refusal reported, while the fork question is open.
    bool settleEditBeforeRun();
    void partRowEdited();
    // Autosave. `setSaveState` is the one writer of the three save properties.
    void setSaveState(const QString &state, const QString &error);
    void onAutosaveTimeout();
    // The last step of an autosave without a current job: a new job for the parts, current from
    // now on, with `marks` in its entry; the save state follows.
    void saveLoosePartsAsJob(const QVariantMap &marks);
    // Makes "<base> Edited" (or "<base> Edited N") from the current parts, makes it current
    // and settles the save state: "saved", or "failed" when the new job could not be written.
    void forkCurrentJob();
    // `createSavedJob`, `ensureCurrentJob` and `ensureJobForLoadedParts` that also hand back
    // the error text when a job could not be made (left untouched otherwise). `marks` go into
    // the new job's entry from its first catalogue write on (the run marks of a run that makes
    // the job). `createSavedJobWithError` returns the new job's id (empty when none was made):
    // a job is known by the id its creation gave it, never by its row in the list, which a
    // merge of another process's list may reorder.
    QString createSavedJobWithError(const QString &requestedName, QString *error,
                                    const QVariantMap &marks = {});
    QString ensureCurrentJobWithError(const QString &preferredName, QString *error,
                                      const QVariantMap &marks = {});
    QString ensureJobForLoadedPartsWithError(QString *error, const QVariantMap &marks = {});
    // The baseline part keys: taken from the current parts, or dropped.
    void setBaselineToCurrentParts();
    void dropBaseline();
    // The save thread's report, delivered on the GUI thread.
    void onAutosaveFinished(const QString &jobId, const QString &path, quint64 sequence,
                            bool ok, const QString &error);
    // A save that did not write: "failed" with `error`, said in the window unless `said` (the
    // step that failed said it; a retry that fails the same way again says nothing new either),
    // and tried again on a timer.
    void reportSaveFailure(const QString &error, bool said = false);
    // Whether an edit of the shown job is not on disk: waiting for its delay, deferred, failed,
    // or held by the fork question.
    bool editLeftUnsaved() const;
    // Writes what is left unsaved and waits for the write's outcome; true when nothing is left
    // unsaved then.
    bool saveAndWait();
    QVariantList buildPartsView() const;

    // Opening another job. `refuseOpenDuringRun` reports and returns true while a run's thread
    // exists. `settleJobBeingLeft` saves the job being left: an unanswered fork question is
    // answered by keeping the draft in place, a pending edit is written, and the save thread
    // is drained; false when an edit of it could not be written. `openSavedJob` turns the controller into the job of a catalogue entry.
    bool refuseOpenDuringRun();
    bool settleJobBeingLeft();
    bool openSavedJob(const QString &jobId, const QString &name);
    // The edge margins a parts file keeps; a file without them gets the default preset's (it
    // was nested with the margins of the preset in use), or keeps the controller's. Announces
    // nothing.
    void readEdgeMarginsOfJob(const QJsonObject &job);

    // Messages of the start-up read not yet taken by the interface.
    QStringList m_startupNotices;
    // Set while the constructor reads and repairs the catalogue.
    bool m_startingUp = false;
    // The catalogue on disk could not be kept aside at start-up and must not be written over.
    bool m_catalogueNotKeptAside = false;
    InstanceLock *m_instanceLock = nullptr;
    // Whether this process holds the data folder's lock now, confirmed on disk: every write
    // into the folder (catalogue, parts files, layouts, new jobs, documents kept there) asks
    // first. A lock written again after it was gone first takes in what another process wrote
    // meanwhile. False, with `problem` set to the end of a sentence saying why, when another
    // process holds the folder; the window is told once per loss. True without a lock (tests,
    // tools). GUI thread.
    bool holdsDataFolder(QString *problem);
    // Whether `path` lies inside the data folder.
    bool insideDataFolder(const QString &path) const;
    bool m_lockLossReported = false;
    // Writes the shown basis (the job's stock, spacing and margins) into the stored layout of
    // `jobId`, whose text is `stored`: for a layout of an earlier build, which records none,
    // once it has passed the check against them.
    void recordBasisOfEarlierLayout(const QString &jobId, QJsonObject stored);
    // The stock and spacing of job `jobId` now: the controller's for the open job, else what
    // its parts file holds (no stock when it holds none).
    struct JobBasis {
        QList<StockSheet> stock;
        double spacing = 0.0;
    };
    JobBasis jobBasis(const QString &jobId) const;
    // The record each job's parts file was last given, by job id.
    QHash<QString, QJsonObject> m_recordedJobs;
    // Each entry as this process last read the catalogue or wrote it, by job id.
    QHash<QString, QJsonObject> m_catalogueBase;

    // Job content.
    QList<NestingPartEntry> m_parts;
    QList<StockSheet> m_sheets;
    QList<NestingPartEntry> m_fillers;
    // Set while `addFillerParts` runs its import, whose parts then go to the filler list.
    bool m_fillerImport = false;
    double m_spacing = 5.0;
    double m_marginLeft = 0.0;
    double m_marginTop = 0.0;
    double m_marginRight = 0.0;
    double m_marginBottom = 0.0;
    int m_machineQuantity = 1;
    int m_editRevision = 0;
    double m_minReusableRemnant = 200.0;
    QHash<QString, double> m_materialDensityOverrides;
    mutable QVariantList m_partsViewCache;
    mutable bool m_partsViewStale = true;

    // Run state.
    bool m_isRunning = false;
    bool m_isCanceling = false;
    bool m_isConsolidating = false;
    bool m_isRefining = false;
    QString m_consolidationStatus;
    int m_progressCur = 0;
    int m_progressTot = 0;
    int m_progressPlaced = 0;
    bool m_refineDiscarded = false;
    // The running optimise run's result was cleared: its final result is dropped unseen.
    bool m_refineCleared = false;
    bool m_refineHadLiveResult = false;
    bool m_fillRunActive = false;
    int m_preliminarySheetCount = 0;
    // Copies the run's parts asked for beyond what their rows hold: never handed to the run.
    int m_runQuantityCut = 0;
    QThread *m_workerThread = nullptr;
    NestingWorker *m_worker = nullptr;
    // Written by the worker thread; every access goes through the slot's own lock.
    EngineSlot m_activeEngine;
    int m_runTimeLimitMinutes = 0;
    bool m_runTimeLimitConfigured = false;
    bool m_runLimitReached = false;
    // The reason of the stop under way; None while no run is being stopped.
    CancelReason m_cancelReason = CancelReason::None;
    bool m_placementLimitNoticed = false;
    QElapsedTimer m_runClock;
    qint64 m_lastRunElapsedMs = 0;
    QTimer *m_runLimitTimer = nullptr;
    WorkerStarter m_workerStarter;

    // Result.
    QList<SheetNestResult> m_nestResults;
    QList<SheetNestResult> m_lastCompleteResults;
    QList<RunSheetSource> m_runSheetSources;
    QHash<int, QString> m_copyPartIds;
    QHash<QString, QString> m_partIdNames;
    QString m_resultSummary;
    QList<QPolygonF> m_firstSheetOutlines;
    QList<QString> m_firstSheetNames;
    double m_resultSheetW = 0.0;
    double m_resultSheetH = 0.0;
    QVariantList m_utilizationTrend;
    // What the shown result was nested with, and whether it is out of date with the job.
    NestBasis m_resultBasis;
    bool m_resultOutOfDate = false;
    bool m_nestRestCurrent = true;
    // Whether the shown layout holds, apart from its preset, for what the current job's parts
    // file holds: a fork leaves that job as its file has it, not as the window last showed it.
    bool m_storedNestCurrent = true;
    // The interface's preset library; `m_sheetPresetsKnown` stays false until it is handed over.
    QList<SheetPreset> m_sheetPresets;
    bool m_sheetPresetsKnown = false;
    bool m_resultPartial = false;
    // The job and the layout the last export of one kind was written from.
    struct ExportedLayout {
        QString jobId;
        QByteArray digest;
    };
    ExportedLayout m_exportedReport;
    ExportedLayout m_exportedDxf;
    // The views are rebuilt lazily on read, each on its own, hence mutable. Whatever changes
    // the shown sheets or the first sheet's outlines and names marks both stale.
    mutable bool m_resultListsStale = true;
    mutable QVariantList m_resultSheetsCache;
    mutable bool m_resultPolygonsStale = true;
    mutable QVariantList m_resultPolygonsCache;

    // Jobs and saving.
    QVariantList m_savedJobs;
    QString m_currentJobId;
    QString m_saveState = QStringLiteral("saved");
    QString m_saveError;
    QString m_lastSavedAt;
    QTimer *m_autosaveTimer = nullptr;
    quint64 m_saveSequence = 0;
    // The catalogue figures of each write on the save thread, by its sequence number.
    QHash<quint64, QVariantMap> m_saveSummaries;
    QTimer *m_saveRetryTimer = nullptr;
    // Set while a save the retry timer started is on its way; the text of the last failure.
    bool m_saveRetrying = false;
    QString m_lastSaveFailure;
    QSet<QString> m_baselinePartKeys;
    bool m_baselineValid = false;
    bool m_forkDecisionPending = false;
    // An edit of the job that no save has taken up yet.
    bool m_editAwaitingSave = false;
    // The job that was current when the last run started, whether its run marks are set, and
    // when it started.
    QString m_runJobId;
    bool m_runMarksSet = false;
    QString m_runStartedAt;
    SaveThread m_savePool;
    std::thread m_summaryBackfill;
    QPointer<PartImportController> m_importController;
    // Set first thing in the destructor, so late background results are dropped.
    bool m_destroying = false;

    // Job card previews by job id, with the modification time (ms since the epoch) and size
    // of the parts file they were built from; the name is added when a preview is handed out.
    struct JobPreviewCacheEntry {
        qint64 modifiedMs = 0;
        qint64 size = 0;
        QVariantMap preview;
    };
    QHash<QString, JobPreviewCacheEntry> m_previewCache;
    // Jobs whose large parts file is being read for a preview off the interface's thread.
    QSet<QString> m_previewsPending;
    // While the Parts Library is refilled from a job, its change is not adopted back into the
    // job: the job already holds those parts, unchecked ones included.
    bool m_restoringLibrary = false;
};
