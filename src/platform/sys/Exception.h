#pragma once
// The platform's exception family: the base every program exception derives from,
// and the errors raised by conversions, file input/output and the settings store.

#include <QByteArray>
#include <QString>
#include <exception>

namespace qx {

// Base of every exception that carries a message for the user.
class Exception : public std::exception {
public:
  explicit Exception(QString message) : Message(std::move(message)), Utf8(Message.toUtf8()) {}
  const char* what() const noexcept override { return Utf8.constData(); }
  const QString& message() const { return Message; }

private:
  QString Message;
  QByteArray Utf8;
};

// A text that does not convert to a number or a date.
class EConvertError : public Exception {
public:
  using Exception::Exception;
};

// A failed file operation (open, read, write, change of folder).
class EInOutError : public Exception {
public:
  using Exception::Exception;
};

// A list position outside the list ("List index out of bounds (5)"), or another misuse of a list.
class EListError : public Exception {
public:
  using Exception::Exception;
};

// An object that is not of the class a caller needs ("Invalid class typecast").
class EInvalidCast : public Exception {
public:
  using Exception::Exception;
};

// A failed settings-store operation (missing value, wrong type, unwritable store).
class ERegistryException : public Exception {
public:
  using Exception::Exception;
};

} // namespace qx
