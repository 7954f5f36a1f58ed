// The interface's access to the persistent settings store (preferences kept between runs).
#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

// Published to QML as `appSettings`. The store is the platform's native settings format in the
// current user's scope under the application's organisation and name, so the identity must be
// set before the object is built. Keys use the store's path form ("Appearance/darkMode"). A
// text-based store hands booleans and numbers back as text, so readers compare a boolean as
// true or "true" and parse numbers. GUI thread only; pending writes reach the store at the
// latest when the object is destroyed.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    explicit AppSettings(QObject *parent = nullptr);
    ~AppSettings() override;

    // The stored value, or `fallback` when the key is absent.
    Q_INVOKABLE QVariant value(const QString &key, const QVariant &fallback) const;
    // The stored value, or an invalid variant (undefined in QML) when the key is absent.
    Q_INVOKABLE QVariant value(const QString &key) const;
    // Writes and emits `changed` only when `v` differs from the stored value by variant
    // equality (same type and value; numbers compare across numeric types).
    Q_INVOKABLE void setValue(const QString &key, const QVariant &v);
    // Removes the key and emits `changed` only when the store holds a value under it.
    Q_INVOKABLE void remove(const QString &key);

signals:
    // Carries the key as the caller gave it.
    void changed(const QString &key);

private:
    QSettings m_settings;
};
