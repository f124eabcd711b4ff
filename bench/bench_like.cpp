// The program's Like on masks "*part*" of Latin and of Cyrillic letters: on texts in memory, and in a
// scan of the note table through SQLite; each beside the floor (the text's bytes folded, then one
// memmem for the folded part) and beside the route through Qt (every text made a QString and
// searched with Qt's case-insensitive contains), all timed in turns. Then the note list query
// through the store, in turns with the bare list of the same notes (group box included). Every
// side must give the same rows before anything is timed.
#include "benchsupport.h"

#include <QRegularExpression>
#include <QString>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <immintrin.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace qvl::db;
namespace bench = qvl::bench;

namespace {

// Two parts of six letters, one Latin and one Cyrillic, put into the same notes' texts.
const QString kLatin = QStringLiteral("zenith");
const QString kCyrillic = QStringLiteral("квазар");

struct Data
{
    QTemporaryDir dir;
    QString path;
    std::vector<std::string> texts; // every note's text, as the file holds it
};

void build(Data& d)
{
    d.path = d.dir.path() + QStringLiteral("/bench.qvl");
    Db db = Db::createExclusive(d.path);
    db.exec(bench::kNoteTableSql);
    std::mt19937 rng(20131103); // fixed: the same file every run
    std::uniform_int_distribution<int> word(0, int(std::size(bench::kMixedWords)) - 1);
    std::uniform_int_distribution<int> percent(0, 99);
    bench::TextMaker words(rng, bench::kMixedWords, bench::TextMaker::Count::Utf8Bytes, QStringLiteral("\n"),
                           bench::TextMaker::Order::BreakFirst);
    bench::insertNotes(db, bench::kNotes, [&](int) {
        QString title = words(30);
        if (percent(rng) < 2)
            title.prepend(QStringLiteral("(RECYCLER)"));
        QString text = words(bench::kTextSize);
        if (percent(rng) < 5)
            text.insert(text.size() / 2, QStringLiteral(" Zenith, КВАЗАР "));
        return bench::NoteFields{QStringLiteral("group %1").arg(word(rng) * 7 + percent(rng) % 7), title, text};
    });
    Stmt read(db, QStringLiteral("SELECT [TextFunction] FROM [Data1] ORDER BY [id]"));
    while (read.step()) {
        const QByteArray text = read.columnText(0).toUtf8();
        d.texts.emplace_back(text.constData(), std::size_t(text.size()));
    }
}

const Data& data()
{
    return bench::builtOnce<Data, build>();
}

// ---- a Russian text corpus -----------------------------------------------------------------------

// Notes of plain Russian prose: sentences of common words, in the mix of letters real text has.
const char* const kSentences[] = {
    "Сегодня утром мы долго говорили о том, что нужно сделать до конца недели.",
    "Он ответил, что это не его дело, и вышел из комнаты.",
    "В городе стояла тёплая погода, и люди гуляли по набережной.",
    "Мне кажется, что вопрос надо решить как можно скорее.",
    "Она открыла окно, и в комнату вошёл свежий воздух.",
    "Вот так и прошёл ещё один день нашей жизни.",
    "Тот человек, который вчера звонил, обещал прийти в пятницу.",
    "Сто рублей за такую работу никто не даст.",
    "Дом стоял на другой стороне реки, за старым мостом.",
    "Каждый вечер отец читал детям вслух по одной главе.",
    "Встреча перенесена на вторник, в десять часов утра.",
    "Надо купить хлеба, молока, сыра и немного овощей.",
    "Письмо пришло только через две недели после отправки.",
    "Мы решили, что поедем на дачу в субботу, если не будет дождя.",
    "Важность этого события трудно переоценить.",
    "Новость быстро облетела весь город.",
    "Всё это время я думал только о том, как вернуться домой.",
    "Старый друг позвонил мне поздно вечером и долго молчал.",
    "Работа над отчётом заняла больше времени, чем мы думали.",
    "Вода в озере была холодной, но мы всё равно купались.",
    "Слово не воробей: вылетит — не поймаешь.",
    "Учитель объяснил задачу ещё раз, медленно и подробно.",
    "Поезд отправляется с третьего пути через двадцать минут.",
    "Когда стемнело, на улицах зажглись фонари.",
    "Ответственность за решение лежит на всех нас.",
    "Дети играли во дворе, пока взрослые готовили ужин.",
    "Эта книга стоит на второй полке справа.",
    "Сколько стоит доставка до двери?",
    "Позвони мне, когда будешь свободен.",
    "Завтра обещают снег и сильный ветер.",
};

// About kTextSize bytes of sentences each, every note its own draw.
std::vector<std::string> russianTexts(int count)
{
    std::mt19937 rng(40);
    std::uniform_int_distribution<int> sentence(0, int(std::size(kSentences)) - 1);
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) {
        std::string t;
        while (t.size() < std::size_t(bench::kTextSize))
            (t += kSentences[sentence(rng)]) += ' ';
        texts.push_back(std::move(t));
    }
    return texts;
}

struct Corpus
{
    std::vector<std::string> texts;
};
void buildCorpus(Corpus& c)
{
    c.texts = russianTexts(bench::kNotes);
}
const Corpus& corpus()
{
    return bench::builtOnce<Corpus, buildCorpus>();
}

// ---- the two-letter floor ------------------------------------------------------------------------

// A plain search for "*word*" written for Russian and English words alone: the last bytes of the
// word's two rarest letters, each in its lowercase and capital form, tested 32 positions at a time,
// then every letter checked against its two forms. A text holding a byte E1 (which starts the rare
// three-byte forms of в, д, о, с, т, ъ) takes the folded-bytes road.
class TwoLetterSearch
{
public:
    explicit TwoLetterSearch(const QString& word) : m_general(word)
    {
        // How common each letter is, as in ordinary Russian and English text.
        static const QString kByFrequency =
            QStringLiteral("оеаинтсрвлкмдпуяыьгзбчйхжшюцщэфъёetaoinshrdlcumwfgypbvkjxqz");
        qsizetype rarest[2] = {-1, -1};
        for (qsizetype i = 0; i < word.size(); ++i) {
            const QString lower = word.mid(i, 1).toLower();
            const QString upper = word.mid(i, 1).toUpper();
            m_letters.push_back({lower.toUtf8().toStdString(), upper.toUtf8().toStdString(), m_length});
            m_length += m_letters.back().lower.size();
            m_rare = m_rare || QStringLiteral("вдостъ").contains(lower);
            auto rank = [&](qsizetype k) { return k < 0 ? -1 : kByFrequency.indexOf(word[k].toLower()); };
            if (rank(i) > rank(rarest[0])) {
                rarest[1] = rarest[0];
                rarest[0] = i;
            } else if (rank(i) > rank(rarest[1])) {
                rarest[1] = i;
            }
        }
        for (int k = 0; k < 2; ++k) {
            const Letter& l = m_letters[std::size_t(rarest[k] < 0 ? rarest[0] : rarest[k])];
            m_at[k] = l.offset + l.lower.size() - 1;
            m_bytes[k][0] = static_cast<unsigned char>(l.lower.back());
            m_bytes[k][1] = static_cast<unsigned char>(l.upper.back());
        }
    }

    bool operator()(const char* text, std::size_t n) const
    {
        if (m_rare && std::memchr(text, 0xE1, n))
            return m_general(text, n);
        if (n < m_length)
            return false;
        const std::size_t end = n - m_length + 1;
        std::size_t p = 0;
        for (; p + 32 <= end; p += 32)
            for (std::uint32_t mask = blockMask(text + p); mask; mask &= mask - 1)
                if (at(text, p + std::size_t(__builtin_ctz(mask))))
                    return true;
        for (; p < end; ++p)
            if (at(text, p))
                return true;
        return false;
    }

private:
    struct Letter
    {
        std::string lower, upper;
        std::size_t offset;
    };

    __attribute__((target("avx2"))) std::uint32_t blockMask(const char* p) const
    {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m_at[0]));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + m_at[1]));
        const __m256i x = _mm256_or_si256(_mm256_cmpeq_epi8(a, _mm256_set1_epi8(char(m_bytes[0][0]))),
                                          _mm256_cmpeq_epi8(a, _mm256_set1_epi8(char(m_bytes[0][1]))));
        const __m256i y = _mm256_or_si256(_mm256_cmpeq_epi8(b, _mm256_set1_epi8(char(m_bytes[1][0]))),
                                          _mm256_cmpeq_epi8(b, _mm256_set1_epi8(char(m_bytes[1][1]))));
        return std::uint32_t(_mm256_movemask_epi8(_mm256_and_si256(x, y)));
    }

    bool at(const char* text, std::size_t start) const
    {
        for (const Letter& l : m_letters) {
            const char* t = text + start + l.offset;
            if (std::memcmp(t, l.lower.data(), l.lower.size()) != 0 &&
                std::memcmp(t, l.upper.data(), l.upper.size()) != 0)
                return false;
        }
        return true;
    }

    bench::FoldedContains m_general;
    std::vector<Letter> m_letters;
    std::size_t m_length = 0;
    std::size_t m_at[2] = {0, 0};
    unsigned char m_bytes[2][2] = {};
    bool m_rare = false;
};

QString mask(const QString& part)
{
    return QLatin1Char('*') + part + QLatin1Char('*');
}

// ---- the mask on texts in memory ---------------------------------------------------------------------

template <typename Test> qint64 countMatches(const Test& test, const std::vector<std::string>& texts)
{
    qint64 n = 0;
    for (const std::string& t : texts)
        n += test(t.data(), t.size()) ? 1 : 0;
    return n;
}
template <typename Test> qint64 countMatches(const Test& test)
{
    return countMatches(test, data().texts);
}

qint64 likeCount(const JetLike& like)
{
    return countMatches([&](const char* t, std::size_t n) { return like.matchesUtf8(t, qsizetype(n)); });
}
qint64 foldedCount(const bench::FoldedContains& test)
{
    return countMatches(test);
}
qint64 qtCount(const QString& part)
{
    return countMatches([&](const char* t, std::size_t n) {
        return textFromUtf8(t, qsizetype(n)).contains(part, Qt::CaseInsensitive);
    });
}

// Both masks with the Like, the floor and the Qt route, six sides in turns.
void MaskInMemory(benchmark::State& state)
{
    data();
    const JetLike latin(mask(kLatin));
    const JetLike cyrillic(mask(kCyrillic));
    const bench::FoldedContains foldedLatin(kLatin);
    const bench::FoldedContains foldedCyrillic(kCyrillic);
    const std::vector<bench::Side> sides = {
        {"MaskCyrillic", [] {}, [&] { return likeCount(cyrillic); }},
        {"MaskLatin", [] {}, [&] { return likeCount(latin); }},
        {"FoldedCyrillic", [] {}, [&] { return foldedCount(foldedCyrillic); }},
        {"FoldedLatin", [] {}, [&] { return foldedCount(foldedLatin); }},
        {"QtCyrillic", [] {}, [] { return qtCount(kCyrillic); }},
        {"QtLatin", [] {}, [] { return qtCount(kLatin); }},
    };
    const qint64 expected = sides[0].run();
    for (const bench::Side& side : sides)
        if (side.run() != expected || expected == 0) {
            state.SkipWithError((side.name + " finds other texts").c_str());
            return;
        }
    bench::timedInRotation(state, sides);
}

// ---- every word of 3 to 6 letters, on the benchmark's notes and on Russian prose ------------------

// Common Russian words (т, о, в, с, д among them) and English words of the same lengths.
const char* const kRussianWords[] = {"тот",   "вот",   "сто",   "что",   "дом",   "тоже",   "вода",   "стол",
                                     "квант", "ность", "слово", "город", "ответ", "квазар", "работа", "второй"};
const char* const kLatinWords[] = {"was", "time", "about", "people"};
// Masks with one "?" and the same masks without it.
const std::pair<const char*, const char*> kQuestionMasks[] = {{"кв?зар", "квазар"}, {"сл?во", "слово"}};

const std::vector<std::string>& textsOf(const std::string& set)
{
    return set == "Mixed" ? data().texts : corpus().texts;
}

// The Like and the two-letter floor on every word, on both sets of notes, all sides in turns.
void WordsInMemory(benchmark::State& state)
{
    data();
    corpus();
    std::vector<std::unique_ptr<JetLike>> likes;
    std::vector<std::unique_ptr<TwoLetterSearch>> floors;
    std::vector<bench::Side> sides;
    for (const std::string set : {"Mixed", "Russian"}) {
        const std::vector<std::string>& texts = textsOf(set);
        std::vector<const char*> words(std::begin(kRussianWords), std::end(kRussianWords));
        words.insert(words.end(), std::begin(kLatinWords), std::end(kLatinWords));
        for (const char* w : words) {
            const QString word = QString::fromUtf8(w);
            likes.push_back(std::make_unique<JetLike>(mask(word)));
            floors.push_back(std::make_unique<TwoLetterSearch>(word));
            const JetLike& like = *likes.back();
            const TwoLetterSearch& floor = *floors.back();
            const qint64 expected = countMatches(floor, texts);
            if (countMatches([&](const char* t, std::size_t n) { return like.matchesUtf8(t, qsizetype(n)); }, texts) !=
                expected) {
                state.SkipWithError((std::string(w) + ": the Like and the floor find other texts").c_str());
                return;
            }
            sides.push_back({"Like " + set + " " + w, [] {},
                             [&like, &texts] {
                                 return countMatches(
                                     [&](const char* t, std::size_t n) { return like.matchesUtf8(t, qsizetype(n)); },
                                     texts);
                             }});
            sides.push_back({"Two " + set + " " + w, [] {}, [&floor, &texts] { return countMatches(floor, texts); }});
        }
        for (const auto& [withQuestion, plain] : kQuestionMasks) {
            likes.push_back(std::make_unique<JetLike>(mask(QString::fromUtf8(withQuestion))));
            const JetLike& like = *likes.back();
            sides.push_back({"Like " + set + " " + withQuestion, [] {},
                             [&like, &texts] {
                                 return countMatches(
                                     [&](const char* t, std::size_t n) { return like.matchesUtf8(t, qsizetype(n)); },
                                     texts);
                             }});
        }
    }
    bench::timedInRotation(state, sides);
}

// 200 masks of four letters drawn from the words of Russian prose, in any letter case: each timed
// in turns with its two-letter floor on the first 20,000 notes of prose; the worst and the median
// ratio.
void RandomRussianMasks(benchmark::State& state)
{
    const std::vector<std::string> texts(corpus().texts.begin(), corpus().texts.begin() + 20000);
    QStringList words;
    for (const char* s : kSentences)
        for (const QString& w : QString::fromUtf8(s).split(
                 QRegularExpression(QStringLiteral("[^\\w]+"), QRegularExpression::UseUnicodePropertiesOption)))
            if (w.size() >= 4)
                words.append(w);
    std::mt19937 rng(200);
    auto pick = [&](qsizetype n) { return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng); };
    std::vector<double> ratios;
    std::string worst;
    for (auto _ : state) {
        ratios.clear();
        double worstRatio = 0;
        for (int m = 0; m < 200; ++m) {
            const QString& w = words[pick(words.size())];
            QString part = w.mid(pick(w.size() - 3), 4);
            for (QChar& c : part)
                if (pick(3) == 0)
                    c = c.toUpper();
            const JetLike like(mask(part));
            const TwoLetterSearch floor(part);
            auto likeRun = [&] {
                return countMatches([&](const char* t, std::size_t n) { return like.matchesUtf8(t, qsizetype(n)); },
                                    texts);
            };
            auto floorRun = [&] { return countMatches(floor, texts); };
            if (likeRun() != floorRun()) {
                state.SkipWithError((part.toStdString() + ": the Like and the floor find other texts").c_str());
                return;
            }
            std::vector<double> a, b;
            for (int turn = 0; turn < 7; ++turn) {
                for (int side = 0; side < 2; ++side) {
                    const bool likeFirst = (turn + side) % 2 == 0;
                    const auto start = std::chrono::steady_clock::now();
                    benchmark::DoNotOptimize(likeFirst ? likeRun() : floorRun());
                    (likeFirst ? a : b)
                        .push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                }
            }
            std::nth_element(a.begin(), a.begin() + 3, a.end());
            std::nth_element(b.begin(), b.begin() + 3, b.end());
            const double r = a[3] / b[3];
            ratios.push_back(r);
            if (r > worstRatio) {
                worstRatio = r;
                worst = part.toStdString();
            }
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["median_ratio"] = ratios[ratios.size() / 2];
    state.counters["worst_ratio"] = ratios.back();
    std::printf("200 random Russian masks against the two-letter floor: median %.2f, worst %.2f (*%s*)\n",
                ratios[ratios.size() / 2], ratios.back(), worst.c_str());
}

// Each word's Like beside its floor and beside the English word of its length, and each "?" mask
// beside the same mask without it.
int printWordRatios()
{
    int status = 0;
    for (const std::string set : {"Mixed", "Russian"}) {
        for (const char* w : kRussianWords) {
            const std::string latin = kLatinWords[std::min<std::size_t>(3, QString::fromUtf8(w).size() - 3)];
            status |= bench::printRatios({{("Like " + set + " " + w).c_str(), ("Two " + set + " " + w).c_str(),
                                           "two-letter floor (goal: at most 1.3)"}}) |
                      bench::printRatios({{("Like " + set + " " + w).c_str(), ("Like " + set + " " + latin).c_str(),
                                           ("the Like on " + latin + " (goal: at most 1.5)").c_str()}});
        }
        for (const char* w : kLatinWords)
            status |= bench::printRatios(
                {{("Like " + set + " " + w).c_str(), ("Two " + set + " " + w).c_str(), "two-letter floor"}});
        for (const auto& [withQuestion, plain] : kQuestionMasks)
            bench::printRatio("Like " + set + " " + withQuestion, "Like " + set + " " + plain,
                              "the mask without \"?\" (goal: at most 2)");
    }
    return status;
}

// ---- the mask in a scan of the note table ------------------------------------------------------------

// The columns the list reads; the text is only matched.
const QString kColumns = QStringLiteral("SELECT [id],[ProgramLanguage],[TitleFunction] FROM [Data1] ");
const QString kPlainOrder = QStringLiteral("ORDER BY [ProgramLanguage], [TitleFunction], [id]");

// The query with the Like, the floor's tests or Qt's as the program's query would use them.
QString scanSql(const QString& contains, const QString& starts)
{
    return kColumns +
           QStringLiteral("WHERE (%1(?1,[TitleFunction]) OR %1(?1,[TextFunction])) AND NOT %2(?2,[TitleFunction]) ")
               .arg(contains, starts) +
           kPlainOrder;
}

struct Scan
{
    QString sql;
    QString part;    // ?1
    QString recycle; // ?2
};

Scan likeScan(const QString& part)
{
    return {scanSql(QStringLiteral("jet_like"), QStringLiteral("jet_like")), mask(part), QStringLiteral("(RECYCLER)*")};
}
Scan foldedScan(const QString& part)
{
    return {scanSql(QStringLiteral("fold_contains"), QStringLiteral("fold_starts")), part,
            QStringLiteral("(RECYCLER)")};
}
Scan qtScan(const QString& part)
{
    return {scanSql(QStringLiteral("qt_contains"), QStringLiteral("qt_starts")), part, QStringLiteral("(RECYCLER)")};
}

// Opens the file read-only, runs the query and reads every row as the list fill does; the ids in
// their order go to ids when given.
qint64 runQuery(const Scan& scan, std::vector<qint64>* ids = nullptr)
{
    Db db = Db::openReadOnly(data().path);
    bench::registerFoldedTests(db.handle());
    sqlite3_create_function_v2(db.handle(), "qt_starts", 2, SQLITE_UTF8, nullptr, bench::detail::qtStarts, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db.handle(), "qt_contains", 2, SQLITE_UTF8, nullptr, bench::detail::qtContains, nullptr,
                               nullptr, nullptr);
    Stmt s(db, scan.sql);
    s.bind(1, scan.part).bind(2, scan.recycle);
    qint64 rows = 0;
    while (s.step()) {
        const qint64 id = s.columnInt64(0);
        benchmark::DoNotOptimize(id);
        if (ids)
            ids->push_back(id);
        QString group = s.columnText(1);
        QString title = s.columnText(2);
        benchmark::DoNotOptimize(group.size() + title.size());
        ++rows;
    }
    return rows;
}

// The Like, the floor and Qt's route in the same query, on both masks: six sides in turns.
void LikeScan(benchmark::State& state)
{
    data();
    std::vector<bench::Side> sides;
    std::vector<Scan> scans; // kept for the sides, which refer to them
    scans.reserve(6);
    for (const auto& [part, name] : {std::pair{kCyrillic, "Cyrillic"}, std::pair{kLatin, "Latin"}}) {
        const std::size_t first = scans.size();
        scans.insert(scans.end(), {likeScan(part), foldedScan(part), qtScan(part)});
        std::vector<qint64> expected;
        runQuery(scans[first], &expected);
        for (std::size_t k = first; k < scans.size(); ++k) {
            std::vector<qint64> ids;
            runQuery(scans[k], &ids);
            if (ids != expected || expected.empty()) {
                state.SkipWithError("the scans list other notes");
                return;
            }
        }
        const std::string n = name;
        sides.push_back({"LikeScan" + n, [] {}, [&scans, first] { return runQuery(scans[first]); }});
        sides.push_back({"FoldedScan" + n, [] {}, [&scans, first] { return runQuery(scans[first + 1]); }});
        sides.push_back({"QtScan" + n, [] {}, [&scans, first] { return runQuery(scans[first + 2]); }});
    }
    bench::timedInRotation(state, sides);
}

// ---- the list query through the store ----------------------------------------------------------------

// The list query the program runs (one scan, sorted in memory), through the store, on both masks,
// and the bare lists of the same notes: four sides in turns.
void ListQuery(benchmark::State& state)
{
    data();
    bench::Host host;
    host.store.connectDatabaseAt(data().path, true);
    std::vector<bench::Side> sides;
    for (const auto& [part, name] : {std::pair{kCyrillic, "Cyrillic"}, std::pair{kLatin, "Latin"}}) {
        host.window.filter = part;
        host.store.searchNotes(false);
        const bench::BareList bare = bench::bareList(data().path, {}, part);
        if (bare.titles != host.window.titles || bare.groups != host.window.groupItems || bare.titles.isEmpty()) {
            state.SkipWithError("the bare list differs from the program's");
            return;
        }
        const std::string n = name;
        const QString p = part;
        sides.push_back({"ListQuery" + n, [] {},
                         [&host, p] {
                             host.window.filter = p;
                             host.store.searchNotes(false);
                             return qint64(host.store.state().resultTable.rowCount());
                         }});
        sides.push_back(
            {"BareList" + n, [] {}, [p] { return qint64(bench::bareList(data().path, {}, p).titles.size()); }});
    }
    bench::timedInRotation(state, sides);
}

} // namespace

BENCHMARK(MaskInMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(WordsInMemory)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);
BENCHMARK(RandomRussianMasks)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(LikeScan)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);
BENCHMARK(ListQuery)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(9);

int main(int argc, char** argv)
{
    if (!bench::runBenchmarks(argc, argv))
        return 1;
    const int words = printWordRatios();
    return words | bench::printRatios({{"MaskCyrillic", "MaskLatin", "the Like on the Latin mask (goal: at most 1.5)"},
                                       {"MaskCyrillic", "QtCyrillic", "Qt's route (goal: at most 0.3)"},
                                       {"MaskLatin", "QtLatin", "Qt's route"},
                                       {"MaskCyrillic", "FoldedCyrillic", "folded bytes + memmem"},
                                       {"MaskLatin", "FoldedLatin", "folded bytes + memmem"},
                                       {"LikeScanLatin", "FoldedScanLatin", "scan with folded bytes"},
                                       {"LikeScanLatin", "QtScanLatin", "scan with Qt's contains"},
                                       {"LikeScanCyrillic", "FoldedScanCyrillic", "scan with folded bytes"},
                                       {"LikeScanCyrillic", "QtScanCyrillic", "scan with Qt's contains"},
                                       {"LikeScanCyrillic", "LikeScanLatin", "the Like's scan on the Latin mask"},
                                       {"ListQueryLatin", "BareListLatin", "bare list"},
                                       {"ListQueryCyrillic", "BareListCyrillic", "bare list"},
                                       {"ListQueryCyrillic", "ListQueryLatin", "the list on the Latin mask"}});
}
