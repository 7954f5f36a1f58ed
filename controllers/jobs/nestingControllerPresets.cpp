// The interface's sheet presets as jobs take them. One rule, whether the job is open or not: a
// job whose sheet row was taken from a preset of the library (the row carries its id) takes
// that preset's name, size, material and thickness on that row, its gap as the part spacing
// and its edge margins; a job without such a row keeps its own. The open job takes an edit of
// its preset at once; a closed one takes it when it is opened, and its entry in the job lists
// is judged again at once from what its nest took from the preset.
#include "nestingController.h"

#include "jobStoreKeys.h"

#include <QJsonArray>

#include <cmath>

namespace {

using namespace JobStoreKeys;

const QString kKeyPresetId = QStringLiteral("presetId");
const QString kKeyRestCurrent = QStringLiteral("restCurrent");

using JobRecords::positiveOrZero;
using JobRecords::sameLength;
using JobRecords::sameMargins;

double numberIn(const QVariantMap &map, const QString &key)
{
    bool ok = false;
    const double value = map.value(key).toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0.0;
}

SheetPreset presetFromMap(const QVariantMap &map)
{
    SheetPreset preset;
    preset.presetId = map.value(QStringLiteral("presetId")).toString();
    preset.name = map.value(QStringLiteral("name")).toString();
    preset.material = map.value(QStringLiteral("material")).toString();
    preset.width = positiveOrZero(numberIn(map, QStringLiteral("length")));
    preset.height = positiveOrZero(numberIn(map, QStringLiteral("width")));
    preset.thickness = positiveOrZero(numberIn(map, QStringLiteral("thickness")));
    const QVariant gap = map.value(QStringLiteral("gap"));
    preset.hasGap = gap.isValid() && !gap.isNull();
    preset.gap = positiveOrZero(numberIn(map, QStringLiteral("gap")));
    const QVariantMap margins = map.value(QStringLiteral("margins")).toMap();
    preset.margins = QMarginsF(positiveOrZero(numberIn(margins, QStringLiteral("left"))),
                               positiveOrZero(numberIn(margins, QStringLiteral("top"))),
                               positiveOrZero(numberIn(margins, QStringLiteral("right"))),
                               positiveOrZero(numberIn(margins, QStringLiteral("bottom"))));
    preset.isDefault = map.value(QStringLiteral("isDefault")).toBool();
    return preset;
}

QVariantList marginsList(const QMarginsF &margins)
{
    return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

QMarginsF marginsFromList(const QVariantList &list)
{
    if (list.size() != 4)
        return {};
    return QMarginsF(list.at(0).toDouble(), list.at(1).toDouble(), list.at(2).toDouble(),
                     list.at(3).toDouble());
}

// Whether a preset gives a job the values its nest was made with, as a record of
// `nestPresetRecord` holds them.
bool presetGivesNestedValues(const SheetPreset &preset, const QVariantMap &nested)
{
    return preset.name == nested.value(kKeyName).toString()
        && preset.material == nested.value(QStringLiteral("material")).toString()
        && sameLength(preset.width, nested.value(QStringLiteral("width")).toDouble())
        && sameLength(preset.height, nested.value(QStringLiteral("height")).toDouble())
        && sameLength(preset.thickness, nested.value(QStringLiteral("thickness")).toDouble())
        && (!preset.hasGap
            || sameLength(preset.gap, nested.value(QStringLiteral("spacing")).toDouble()))
        && sameMargins(preset.margins,
                       marginsFromList(nested.value(QStringLiteral("margins")).toList()));
}

} // namespace

void NestingController::setSheetPresets(const QVariantList &presets)
{
    m_sheetPresets.clear();
    for (const QVariant &element : presets) {
        const SheetPreset preset = presetFromMap(element.toMap());
        if (!preset.presetId.isEmpty())
            m_sheetPresets.append(preset);
    }
    m_sheetPresetsKnown = true;
    emit sheetsChanged();
    takeValuesOfJobPreset();
    judgeClosedJobsByPresets();
}

const SheetPreset *NestingController::presetOfJob() const
{
    for (const StockSheet &sheet : m_sheets) {
        if (sheet.presetId.isEmpty())
            continue;
        for (const SheetPreset &preset : m_sheetPresets) {
            if (preset.presetId == sheet.presetId)
                return &preset;
        }
    }
    return nullptr;
}

QString NestingController::jobPresetId() const
{
    if (const SheetPreset *preset = presetOfJob())
        return preset->presetId;
    // Before the interface has handed its library over, a row's id is all there is to go by.
    if (!m_sheetPresetsKnown) {
        for (const StockSheet &sheet : m_sheets) {
            if (!sheet.presetId.isEmpty())
                return sheet.presetId;
        }
    }
    return {};
}

void NestingController::takeValuesOfJobPreset()
{
    const SheetPreset *found = presetOfJob();
    if (!found)
        return;
    // The setters below may re-enter the library's readers; work on a copy.
    const SheetPreset preset = *found;
    bool rowsChanged = false;
    for (StockSheet &sheet : m_sheets) {
        if (sheet.presetId != preset.presetId)
            continue;
        if (sheet.name != preset.name || sheet.material != preset.material
            || sheet.width != preset.width || sheet.height != preset.height
            || sheet.thickness != preset.thickness) {
            sheet.name = preset.name;
            sheet.material = preset.material;
            sheet.width = preset.width;
            sheet.height = preset.height;
            sheet.thickness = preset.thickness;
            rowsChanged = true;
        }
    }
    if (rowsChanged)
        sheetsEdited();
    if (preset.hasGap)
        setSpacing(preset.gap);
    setEdgeMargins(preset.margins.left(), preset.margins.top(), preset.margins.right(),
                   preset.margins.bottom());
}

QVariantMap NestingController::nestPresetRecord() const
{
    const SheetPreset *preset = presetOfJob();
    if (!preset || m_nestResults.isEmpty())
        return {};
    for (const StockSheet &sheet : m_resultBasis.stock) {
        if (sheet.presetId != preset->presetId)
            continue;
        return {{kKeyPresetId, preset->presetId},
                {kKeyName, sheet.name},
                {QStringLiteral("material"), sheet.material},
                {QStringLiteral("width"), sheet.width},
                {QStringLiteral("height"), sheet.height},
                {QStringLiteral("thickness"), sheet.thickness},
                {QStringLiteral("spacing"), m_resultBasis.spacing},
                {QStringLiteral("margins"), marginsList(m_resultBasis.margins)},
                {kKeyRestCurrent, nestCurrentApartFromPreset()}};
    }
    return {};
}

void NestingController::judgeClosedJobsByPresets()
{
    if (!m_sheetPresetsKnown)
        return;
    changeEachJob([this](QVariantMap &entry) {
        const QString jobId = entry.value(kKeyJobId).toString();
        // The open job is judged from all it holds, and a running nest settles its own job.
        if (jobId == m_currentJobId || (jobId == m_runJobId && (m_isRunning || m_isConsolidating)))
            return false;
        const QVariantMap nested = entry.value(kKeyNestPreset).toMap();
        const QString presetId = nested.value(kKeyPresetId).toString();
        const SheetPreset *preset = nullptr;
        for (const SheetPreset &candidate : std::as_const(m_sheetPresets)) {
            if (candidate.presetId == presetId)
                preset = &candidate;
        }
        // A job whose preset is gone keeps the values it last took, and its verdict with them.
        if (!preset)
            return false;
        const bool outOfDate = !nested.value(kKeyRestCurrent).toBool() || !presetGivesNestedValues(*preset, nested);
        return outOfDate ? markOutOfDateDraft(entry) : clearOutOfDateDraft(entry);
    });
}
