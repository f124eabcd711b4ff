/*
 * Keeps the program's loaded windows in one function-local list of QPointers, so a destroyed
 * window turns into a null entry instead of a dangling pointer. Every reader prunes those null
 * entries before it counts or indexes, which keeps indices contiguous. Name lookups compare
 * trimmed, case-insensitive object names and search from the newest entry.
 */
#include "ui/formregistry.h"

#include "ui/core/textutil.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace qvl::ui {

namespace {

struct Registry
{
    std::vector<QPointer<QWidget>> forms;
    std::function<void()> lastUnloaded;

    void prune()
    {
        // Drops entries whose window has been destroyed, so indices stay contiguous.
        std::erase_if(forms, [](const QPointer<QWidget>& p) { return p.isNull(); });
    }
};

Registry& registry()
{
    static Registry r;
    return r;
}

bool sameName(const QWidget* w, const QString& trimmedName)
{
    return QString::compare(core::TrimBlanks(w->objectName()), trimmedName, Qt::CaseInsensitive) == 0;
}

} // namespace

void RegisterForm(QWidget* window)
{
    if (!window || IsFormRegistered(window))
        return;
    registry().forms.emplace_back(window);
}

void UnregisterForm(QWidget* window)
{
    Registry& r = registry();
    // Checked before removal, so the handler fires only when a listed window empties the list.
    // With two windows loaded, unregistering one leaves one entry and no call; unregistering the
    // other empties the list and calls it.
    const bool wasListed = IsFormRegistered(window);
    ForgetForm(window);
    if (wasListed && r.forms.empty() && r.lastUnloaded)
        r.lastUnloaded();
}

void ForgetForm(const QWidget* window)
{
    // Also sweeps out dead entries while removing this window.
    std::erase_if(registry().forms, [window](const QPointer<QWidget>& p) { return p.isNull() || p.data() == window; });
}

bool IsFormRegistered(const QWidget* window)
{
    return window && IndexOfForm(window) >= 0;
}

QList<QWidget*> LoadedForms()
{
    Registry& r = registry();
    r.prune();
    QList<QWidget*> out;
    out.reserve(static_cast<qsizetype>(r.forms.size()));
    for (const auto& p : r.forms)
        out.append(p.data());
    return out;
}

int LoadedFormCount()
{
    Registry& r = registry();
    r.prune();
    return static_cast<int>(r.forms.size());
}

QWidget* LoadedFormAt(int index)
{
    Registry& r = registry();
    r.prune();
    if (index < 0 || index >= static_cast<int>(r.forms.size()))
        return nullptr;
    return r.forms[static_cast<size_t>(index)].data();
}

int IndexOfForm(const QWidget* window)
{
    Registry& r = registry();
    r.prune();
    for (size_t i = 0; i < r.forms.size(); ++i) {
        if (r.forms[i].data() == window)
            return static_cast<int>(i);
    }
    return -1;
}

bool IsFormLoaded(const QString& name)
{
    return FindFormIndex(name) >= 0;
}

int FindFormIndex(const QString& name)
{
    const QString wanted = core::TrimBlanks(name);
    if (wanted.isEmpty())
        return -1;
    Registry& r = registry();
    r.prune();
    // Searches from the end, so with two windows named "Find" at indices 0 and 2 the result is 2.
    for (int i = static_cast<int>(r.forms.size()) - 1; i >= 0; --i) {
        if (sameName(r.forms[static_cast<size_t>(i)].data(), wanted))
            return i;
    }
    return -1;
}

QWidget* FindForm(const QString& name)
{
    // A -1 from a failed lookup falls outside the range check in LoadedFormAt and gives nullptr.
    return LoadedFormAt(FindFormIndex(name));
}

void SetLastFormUnloadedHandler(std::function<void()> handler)
{
    registry().lastUnloaded = std::move(handler);
}

void ClearFormRegistry()
{
    // Empties the list without calling the last-unloaded handler.
    registry().forms.clear();
}

} // namespace qvl::ui
