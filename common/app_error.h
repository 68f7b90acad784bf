#pragma once

#include <QByteArray>
#include <QString>
#include <stdexcept>

// An error whose text is shown to the user as it stands (the general error box shows what()).
// what() is UTF-8; text() gives the same as a QString.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};
