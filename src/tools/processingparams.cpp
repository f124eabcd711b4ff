/*
 * Builds the input-box sequence that fills an item's parameters, and the item text that shows
 * them. EditItemParameters finds the operation from the start of the item text and takes its steps
 * from ParameterSteps. It asks one box per step through IMessages and rebuilds the text with
 * ParameterSuffix after each answer. Only the start of the text is tested, so an item text that
 * already carries a suffix still maps to its operation, and the dialog can run again on the same
 * item.
 */
#include "tools/processingparams.h"

namespace qvl::tools {
namespace {

const QString kCodePagePrompt = QStringLiteral("Введите ЦИФРОВОЕ значение кодовой страницы.\r\n"
                                               "Например: 1251 (WIN), 866 (DOS), 20866 (KOI8R), 21866 (KOI8U), "
                                               "28595 (ISO_8859_5), 65001 (UTF8) или другую.");
const QString kReplacementPrompt =
    QStringLiteral("Укажите символ или набор символов, который будет замещать КАЖДЫЙ из удаляемых символов "
                   "(по-умолчанию пустая строка). Шаг 2 из 2.");

} // namespace

std::optional<TextOperation> OperationWithParametersOf(const QString& itemText)
{
    // The first name that the text starts with wins, so this order decides between two names when
    // one begins the other.
    for (const TextOperation op :
         {TextOperation::ChangeCodePage, TextOperation::ReplaceQuotePairs, TextOperation::ReplaceText,
          TextOperation::KeepOnlyChars, TextOperation::RemoveChars}) {
        if (itemText.startsWith(OperationName(op)))
            return op;
    }
    return std::nullopt;
}

std::vector<ParameterStep> ParameterSteps(TextOperation op)
{
    const QString name = OperationName(op);
    switch (op) {
    case TextOperation::ChangeCodePage:
        // Both code-page steps share one prompt; only their titles tell "from" and "to" apart.
        return {{kCodePagePrompt, name + QStringLiteral(" (from)")}, {kCodePagePrompt, name + QStringLiteral(" (to)")}};
    case TextOperation::ReplaceQuotePairs:
        return {
            {QStringLiteral("Задайте левый(ые) искомый(е) символы (искомая кавычка слева). Шаг 1 из 4."), name},
            {QStringLiteral("Задайте правый(ые) искомый(е) символы (искомая кавычка справа). Шаг 2 из 4."), name},
            {QStringLiteral("Задайте левый(ые) заменяемый(е) символы (заменяемая кавычка слева). Шаг 3 из 4."), name},
            {QStringLiteral("Задайте правый(ые) заменяемый(е) символы (заменяемая кавычка справа). Шаг 4 из 4."), name},
        };
    case TextOperation::ReplaceText:
        return {
            {QStringLiteral("Задайте искомый(е) символ(ы), которые должны быть заменены другим(и). Шаг 1 из 2."), name},
            {QStringLiteral("Задайте заменяемый(е) символ(ы), которыми будут заменены предыдущие указанные символы. "
                            "Шаг 2 из 2."),
             name},
        };
    case TextOperation::KeepOnlyChars:
        return {{QStringLiteral("Укажите символы, которые должны остаться в тексте. Шаг 1 из 2."), name},
                {kReplacementPrompt, name}};
    case TextOperation::RemoveChars:
        return {{QStringLiteral("Укажите символы, которые должны быть удалены из текста. Шаг 1 из 2."), name},
                {kReplacementPrompt, name}};
    default:
        return {};
    }
}

QString ParameterSuffix(TextOperation op, const QStringList& params, int filled)
{
    // Positions at or past filled, or past the end of params, show as empty: for ChangeCodePage
    // with params {"1251", "866"} and filled 1 the suffix is " (from [1251] to [])".
    const auto p = [&](int i) { return i < filled && i < params.size() ? params.at(i) : QString(); };
    switch (op) {
    case TextOperation::ChangeCodePage:
        return QStringLiteral(" (from [") + p(0) + QStringLiteral("] to [") + p(1) + QStringLiteral("])");
    case TextOperation::ReplaceQuotePairs:
        return QStringLiteral(" ([") + p(0) + QStringLiteral("]..[") + p(1) + QStringLiteral("] на [") + p(2) +
               QStringLiteral("]..[") + p(3) + QStringLiteral("])");
    case TextOperation::ReplaceText:
    case TextOperation::KeepOnlyChars:
    case TextOperation::RemoveChars:
        return QStringLiteral(" ([") + p(0) + QStringLiteral("] заменить [") + p(1) + QStringLiteral("])");
    default:
        return {};
    }
}

QString CodePageAnswer(const std::optional<QString>& answer)
{
    // Cancel gives "0" rather than keeping the number already stored.
    if (!answer)
        return QStringLiteral("0");
    bool ok = false;
    // Blanks around the answer are ignored: " 866 " gives "866", while "866a" or a number outside
    // int gives "0".
    const int value = answer->trimmed().toInt(&ok);
    return QString::number(ok ? value : 0);
}

bool EditItemParameters(ProcessingItem& item, IMessages& messages,
                        const std::function<void(const ProcessingItem&)>& changed)
{
    const std::optional<TextOperation> op = OperationWithParametersOf(item.text);
    if (!op)
        return false;
    const std::vector<ParameterStep> steps = ParameterSteps(*op);
    // A hand-edited saved list may hold fewer values than the operation has.
    while (item.params.size() < static_cast<qsizetype>(steps.size()))
        item.params.append(QString());

    const QString name = OperationName(*op);
    const auto show = [&](int filled) {
        item.text = name + ParameterSuffix(*op, item.params, filled);
        if (changed)
            changed(item);
    };
    // Before any box opens the item shows empty brackets, even though params still hold the old
    // values that the boxes offer as defaults.
    show(0);
    for (int i = 0; i < static_cast<int>(steps.size()); ++i) {
        const std::optional<QString> answer = messages.inputBox(steps[i].prompt, steps[i].title, item.params.at(i));
        // Each answer is stored at once, so Cancel on a later step keeps the earlier answers;
        // values beyond the operation's step count stay untouched.
        item.params[i] = *op == TextOperation::ChangeCodePage ? CodePageAnswer(answer) : answer.value_or(QString());
        show(i + 1);
    }
    // True tells the caller that the item's text and params may have changed.
    return true;
}

} // namespace qvl::tools
