/*
 * Dialogs that edit the user's title and the three statistics counters of the description record.
 * Each editor first reloads the record with loadDescription, then checks that all four parts are
 * there. It asks for new values in input boxes and writes the result back with saveDescription.
 * Cancelling any box returns at once and leaves the record and the state unchanged. The title
 * editor also refreshes the window caption.
 */
#include "platform/db/db.h"
#include "store/description.h"
#include "store/notestore.h"
#include "store/storefile.h"

#include <array>

namespace qvl::store {

namespace {

// Longer title entries are cut to this many UTF-16 units.
constexpr int kTitleMaxLength = 50;

const QString kTitlePrompt = QStringLiteral("Пожалуйста, введите новое пользовательское название БД,- будет отражено "
                                            "в заголовке программы. Необязательное, max 50 симв.");
const QString kTitleBoxTitle = QStringLiteral("Пользовательское название БД");

struct CounterBox
{
    QString title;
    QString prompt;
};

QString counterPrompt(const QString& position)
{
    return QStringLiteral("Введите новое значение для позиции ") + position +
           QStringLiteral(" в БД (обратите внимание, первой должна идти цифра, далее- (не обязательно)- любой текст).");
}

const std::array<CounterBox, 3>& counterBoxes()
{
    // Built once on first use; the order matches CounterAdded, CounterChanged and CounterDeleted,
    // so box k edits parts[k].
    static const std::array<CounterBox, 3> boxes{{
        {QStringLiteral("Изменение статистики: ДОБАВЛЕНО"), counterPrompt(QStringLiteral("Добавлено"))},
        {QStringLiteral("Изменение статистики: ИЗМЕНЕНО"), counterPrompt(QStringLiteral("Изменено"))},
        {QStringLiteral("Изменение статистики: УДАЛЕНО"), counterPrompt(QStringLiteral("Удалено"))},
    }};
    return boxes;
}

QString tooLongText(qsizetype titleLength, qsizetype total)
{
    // The allowed counter length is the record limit minus the title: with a title of 54 units the
    // limit of 254 leaves 200, and a total of 230 reports an excess of 24.
    return QStringLiteral("Изменение не принято в работу:\r\n\r\nОбщая длина текста превысила максимально допустимый "
                          "размер в ") +
           QString::number(kDescriptionMaxLength - titleLength) + QStringLiteral("символа.\r\nПревышение составило ") +
           QString::number(total - kDescriptionMaxLength) +
           QStringLiteral("символа(ов).\r\n\r\nПожалуйста, попробуйте снова.");
}

// The one failure the editors can meet themselves: no record loaded (nothing connected and no
// file to open), so there is no part to edit.
bool haveWholeRecord(IMessages& messages, const QStringList& parts)
{
    // When no path is known, loadDescription leaves the parts as they were, and that state can
    // hold fewer than four parts.
    if (parts.size() >= kDescriptionParts)
        return true;
    messages.message(QStringLiteral("Ошибка: 9. Описание: Индекс выходит за пределы допустимого диапазона"),
                     QStringLiteral("Ошибка :-("), MsgIcon::Exclamation);
    return false;
}

} // namespace

void NoteStore::editDatabaseTitle()
{
    loadDescription();
    QStringList& parts = m_state.descriptionParts;
    if (!haveWholeRecord(m_messages, parts))
        return;
    const std::optional<QString> entry =
        m_messages.inputBox(kTitlePrompt, kTitleBoxTitle, parts[DatabaseTitle], m_window.positionTwips());
    if (!entry)
        return;
    // An empty entry is kept, and the caption then falls back to the default.
    parts[DatabaseTitle] = entry->left(kTitleMaxLength);
    saveDescription();
    const QString& title = parts[DatabaseTitle];
    m_window.setCaption(title.isEmpty() ? m_services.defaultCaption() : title);
}

void NoteStore::editStatistics()
{
    loadDescription();
    QStringList& parts = m_state.descriptionParts;
    if (!haveWholeRecord(m_messages, parts))
        return;
    const QChar separator = descriptionSeparator();
    // After a too-long total the three boxes are asked again, seeded from the stored parts, so the
    // rejected entries are not shown again.
    for (;;) {
        std::array<QString, 3> entries;
        for (int k = 0; k < 3; ++k) {
            const CounterBox& box = counterBoxes()[std::size_t(k)];
            const std::optional<QString> entry = m_messages.inputBox(box.prompt, box.title, parts[k]);
            if (!entry)
                return;
            // A separator in a counter would shift every part after it, the title included.
            entries[std::size_t(k)] = QString(*entry).remove(separator);
        }
        const qsizetype titleLength = parts[DatabaseTitle].size();
        // The three separators are not counted here; if the joined form still exceeds the limit,
        // fitDescription trims it when saving.
        const qsizetype total = entries[0].size() + entries[1].size() + entries[2].size() + titleLength;
        if (total > kDescriptionMaxLength) {
            m_messages.message(tooLongText(titleLength, total), QStringLiteral("Спотыкач..  :-("),
                               MsgIcon::Exclamation);
            continue;
        }
        // The parts change only after the length check passes, so a cancel during a retry writes
        // nothing.
        for (int k = 0; k < 3; ++k)
            parts[k] = entries[std::size_t(k)];
        saveDescription();
        m_messages.message(QStringLiteral("Успешно!"), QStringLiteral("Congratulations!  :)"), MsgIcon::Information);
        return;
    }
}

// Answers only the reclaimed-space name; other names give "". Each call opens a fresh read
// connection on the connected path, and any failure also gives "".
QString NoteStore::readConnectionProperty(const QString& name) const
{
    if (name != kCompactReclaimedSpace)
        return {};
    try {
        db::Db file = detail::openForReading(m_state.connectedDbPath);
        return QString::number(file.freeSpaceBytes());
    } catch (const db::StoreError&) {
        return {};
    }
}

} // namespace qvl::store
