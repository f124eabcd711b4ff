#pragma once

#include <QString>

#include <exception>
#include <utility>

namespace qvl::db {

// The store's own numbers for the failures it reacts to (its messages show them); every other failure
// carries SQLite's extended result code instead (those never coincide with these).
namespace jet {
inline constexpr int InvalidPattern = 93;       // a Like pattern that cannot be parsed
inline constexpr int ColumnMissing = 3061;      // a column named by a query does not exist
inline constexpr int TableNotFound = 3078;      // a table named by a query does not exist
inline constexpr int ItemNotFound = 3265;       // the object a property belongs to does not exist
inline constexpr int PropertyNotFound = 3270;   // no such property
inline constexpr int PropertyExists = 3367;     // the property to create is already there
inline constexpr int PropertyValueEmpty = 3385; // a property cannot hold an empty value
inline constexpr int FileLocked = 3734;         // another connection holds the file
} // namespace jet

// A failure of the engine layer: the number the user sees and its description. Thrown by every
// call of the engine layer that fails; the store catches it where the operation reports failures.
struct StoreError : std::exception
{
    StoreError() = default;
    StoreError(int number, QString description) : number(number), description(std::move(description)) {}

    int number = 0;
    QString description;

    // The form the store's messages show: "#" number ": " description.
    QString text() const { return QLatin1Char('#') + QString::number(number) + QStringLiteral(": ") + description; }

    const char* what() const noexcept override { return "qvl::db::StoreError"; }
};

} // namespace qvl::db
