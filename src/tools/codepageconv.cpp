#include "tools/codepageconv.h"

#include "platform/sys/codepage.h"

#include <QList>

#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <utility>

namespace qvl::tools {
namespace {

constexpr int kAnsiCodePage = 1251;
constexpr int kUtf8CodePage = 65001;

// Windows code page numbers and the names glibc's iconv knows them by.
QByteArray IconvName(int codePage)
{
    switch (codePage) {
    case 437:
    case 850:
    case 852:
    case 855:
    case 866:
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return "CP" + QByteArray::number(codePage);
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28603:
        return "ISO-8859-13";
    case 28605:
        return "ISO-8859-15";
    case 65001:
        return "UTF-8";
    case 65000:
        return "UTF-7";
    case 20127:
        return "ASCII";
    case 10000:
        return "MACINTOSH";
    case 10007:
        return "MAC-CYRILLIC";
    case 54936:
        return "GB18030";
    default:
        break;
    }
    if (codePage >= 1250 && codePage <= 1258)
        return "CP" + QByteArray::number(codePage);
    if (codePage >= 28591 && codePage <= 28599)
        return "ISO-8859-" + QByteArray::number(codePage - 28590);
    return {};
}

// glibc's own wide form: no extra conversion step inside iconv.
constexpr const char* kWide = "WCHAR_T";
static_assert(sizeof(wchar_t) == 4, "WCHAR_T is UCS-4 here");

class Iconv
{
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

// A growing output buffer in the shape iconv wants.
class OutBuffer
{
public:
    explicit OutBuffer(qsizetype initial) { data_.resize(qMax<qsizetype>(initial, 64)); }

    char** ptr() { return &out_; }
    size_t* left() { return &left_; }
    void begin()
    {
        out_ = data_.data() + used_;
        left_ = static_cast<size_t>(data_.size() - used_);
    }
    void end() { used_ = out_ - data_.data(); }
    void grow()
    {
        end();
        data_.resize(data_.size() * 2);
        begin();
    }
    void append(const char* bytes, qsizetype n)
    {
        end();
        while (data_.size() - used_ < n)
            data_.resize(data_.size() * 2);
        memcpy(data_.data() + used_, bytes, static_cast<size_t>(n));
        used_ += n;
        begin();
    }
    QByteArray take()
    {
        end();
        data_.truncate(used_);
        return std::move(data_);
    }

private:
    QByteArray data_;
    qsizetype used_ = 0;
    char* out_ = nullptr;
    size_t left_ = 0;
};

// An output that keeps only the count of the bytes written: the length of a conversion learnt
// without holding its result.
class CountingBuffer
{
public:
    explicit CountingBuffer(qsizetype) : scratch_(64 * 1024, Qt::Uninitialized) {}

    char** ptr() { return &out_; }
    size_t* left() { return &left_; }
    void begin()
    {
        out_ = scratch_.data();
        left_ = static_cast<size_t>(scratch_.size());
    }
    void end()
    {
        counted_ += out_ - scratch_.data();
        out_ = scratch_.data();
    }
    void grow()
    {
        end();
        begin();
    }
    void append(const char*, qsizetype n)
    {
        end();
        counted_ += n;
        begin();
    }
    qsizetype take()
    {
        end();
        return counted_;
    }

private:
    QByteArray scratch_;
    qsizetype counted_ = 0;
    char* out_ = nullptr;
    size_t left_ = 0;
};

// Runs a whole conversion; on an input the target cannot take, writes `substitute` and skips
// `skip` input bytes, so one bad spot never ends the conversion.
template <typename Out>
auto Convert(Iconv& cd, const QByteArray& input, qsizetype outGuess, const QByteArray& substitute, size_t skip)
{
    Out out(outGuess);
    out.begin();
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        if (iconv(cd.get(), &in, &inLeft, out.ptr(), out.left()) != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.grow();
            continue;
        }
        // EILSEQ, or EINVAL for a sequence cut off at the end.
        out.append(substitute.constData(), substitute.size());
        const size_t n = qMin(skip, inLeft);
        in += n;
        inLeft -= n;
    }
    // Stateful encodings (UTF-7) close their last sequence here.
    while (iconv(cd.get(), nullptr, nullptr, out.ptr(), out.left()) == static_cast<size_t>(-1) && errno == E2BIG)
        out.grow();
    return out.take();
}

QByteArray ToWide(const QString& text)
{
    const QList<uint> ucs4 = text.toUcs4();
    return QByteArray(reinterpret_cast<const char*>(ucs4.constData()), ucs4.size() * qsizetype(sizeof(uint)));
}

QString FromWide(const QByteArray& bytes)
{
    const qsizetype n = bytes.size() / qsizetype(sizeof(char32_t));
    const auto ucs4 = std::make_unique_for_overwrite<char32_t[]>(std::size_t(n));
    memcpy(ucs4.get(), bytes.constData(), std::size_t(n) * sizeof(char32_t));
    return QString::fromUcs4(ucs4.get(), n);
}

QByteArray EncodeAnsiWithZero(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            out += '0'; // a character outside the BMP is one character
            ++i;
            continue;
        }
        bool ok = false;
        const unsigned char b = sys::charToCp1251(c, &ok);
        out += ok ? static_cast<char>(b) : '0';
    }
    return out;
}

// UTF-8 has no default character; only a code point no encoder takes can land here.
QByteArray EncodeSubstitute(int codePage)
{
    return codePage == kUtf8CodePage ? QByteArray("\xEF\xBF\xBD") : QByteArray("0");
}

// The text in a code page iconv serves, written to Out (the bytes, or only their count); nothing
// when iconv cannot convert to it.
template <typename Out>
auto EncodeThroughIconv(const QString& text, int codePage, qsizetype outGuess)
    -> std::optional<decltype(std::declval<Out&>().take())>
{
    const QByteArray name = IconvName(codePage);
    if (name.isEmpty())
        return std::nullopt;
    Iconv cd(name.constData(), kWide);
    if (!cd.valid())
        return std::nullopt;
    return Convert<Out>(cd, ToWide(text), outGuess, EncodeSubstitute(codePage), sizeof(char32_t));
}

// The number of bytes EncodeCodePage would give.
std::optional<qsizetype> EncodedLength(const QString& text, int codePage)
{
    if (codePage == kAnsiCodePage) {
        // As EncodeAnsiWithZero: one byte per unit, one for a surrogate pair.
        qsizetype pairs = 0;
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            if (text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate()) {
                ++pairs;
                ++i;
            }
        }
        return text.size() - pairs;
    }
    return EncodeThroughIconv<CountingBuffer>(text, codePage, 0);
}

} // namespace

bool IsSupportedCodePage(int codePage)
{
    if (codePage == kAnsiCodePage)
        return true;
    const QByteArray name = IconvName(codePage);
    if (name.isEmpty())
        return false;
    return Iconv(kWide, name.constData()).valid() && Iconv(name.constData(), kWide).valid();
}

std::optional<QString> DecodeCodePage(const QByteArray& bytes, int codePage)
{
    if (codePage == kAnsiCodePage)
        return sys::fromCp1251(bytes);
    const QByteArray name = IconvName(codePage);
    if (name.isEmpty())
        return std::nullopt;
    Iconv cd(kWide, name.constData());
    if (!cd.valid())
        return std::nullopt;
    const char32_t fffd = 0xFFFD;
    const QByteArray replacement(reinterpret_cast<const char*>(&fffd), sizeof fffd);
    return FromWide(Convert<OutBuffer>(cd, bytes, bytes.size() * 4 + 16, replacement, 1));
}

std::optional<QByteArray> EncodeCodePage(const QString& text, int codePage)
{
    if (codePage == kAnsiCodePage)
        return EncodeAnsiWithZero(text);
    return EncodeThroughIconv<OutBuffer>(text, codePage, text.size() + 16);
}

namespace {

// The first half of a conversion: the text's cp1251 bytes read in code page `from`.
std::optional<QString> DecodeForConversion(const QString& text, int from, int to)
{
    if (!IsSupportedCodePage(from) || !IsSupportedCodePage(to))
        return std::nullopt;
    return DecodeCodePage(sys::toCp1251(text), from);
}

} // namespace

std::optional<QString> ConvertCodePage(const QString& text, int from, int to)
{
    const std::optional<QString> decoded = DecodeForConversion(text, from, to);
    if (!decoded)
        return std::nullopt;
    const std::optional<QByteArray> encoded = EncodeCodePage(*decoded, to);
    if (!encoded)
        return std::nullopt;
    return sys::fromCp1251(*encoded);
}

std::optional<qsizetype> ConvertedLength(const QString& text, int from, int to)
{
    const std::optional<QString> decoded = DecodeForConversion(text, from, to);
    if (!decoded)
        return std::nullopt;
    return EncodedLength(*decoded, to);
}

} // namespace qvl::tools
