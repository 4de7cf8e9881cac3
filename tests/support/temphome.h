#pragma once

#include <QLocale>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Points the program directory (MOMENTRIX_HOME) and the registry store (MOMENTRIX_REGISTRY) at a fresh
// temporary folder for the life of the test, and sets the locale the test asks for.
class CTempHome {
public:
    explicit CTempHome(const QLocale& locale = QLocale(QLocale::Russian, QLocale::Russia));
    ~CTempHome();
    CTempHome(const CTempHome&) = delete;
    CTempHome& operator=(const CTempHome&) = delete;

    QString dir() const { return m_dir.path(); }
    QString file(const QString& name) const { return m_dir.filePath(name); }
    QString registryPath() const { return m_dir.filePath(QStringLiteral("registry.ini")); }

    // Writes bytes to a file in the program directory.
    void write(const QString& name, const QByteArray& bytes) const;
    QByteArray read(const QString& name) const;

    // Copies a file that the build ships (next to the executables) into the program directory.
    void copyShipped(const QString& name) const;

private:
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    QByteArray m_oldRegistry;
};

// Source and build folders, from the test environment (set by CTest).
QString SourceDir();
QString BuildDir();

class CTempHomeTest : public ::testing::Test {
protected:
    CTempHome home;
};
