// The settings bridge: typed reads with a fallback, writes only on a real change.
#include "appSettings.h"

namespace {

bool isNumber(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

// Same type and equal value, or two numbers of equal value. QVariant's own operator== also
// converts across other types (the text "true" equals the boolean true), which would keep a
// store that hands values back as text from ever being given the typed value again.
bool sameValue(const QVariant &stored, const QVariant &v)
{
    if (stored.metaType() == v.metaType())
        return stored == v;
    return isNumber(stored) && isNumber(v) && stored == v;
}

} // namespace

AppSettings::AppSettings(QObject *parent)
    : QObject(parent)
{
}

AppSettings::~AppSettings() = default;

QVariant AppSettings::value(const QString &key, const QVariant &fallback) const
{
    return m_settings.value(key, fallback);
}

QVariant AppSettings::value(const QString &key) const
{
    return m_settings.value(key);
}

void AppSettings::setValue(const QString &key, const QVariant &v)
{
    if (sameValue(m_settings.value(key), v))
        return;
    m_settings.setValue(key, v);
    emit changed(key);
}

void AppSettings::remove(const QString &key)
{
    // contains() also answers for a group of that name; only a value under exactly this key
    // counts as present.
    if (!m_settings.value(key).isValid())
        return;
    m_settings.remove(key);
    emit changed(key);
}
