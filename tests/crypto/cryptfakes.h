/*
 * Test doubles for the crypto ports: FixedRandom hands out preset header values and counts every
 * draw, and RecordingMessages keeps each failure message with its title instead of showing it.
 */
#pragma once

#include "crypto/cryptports.h"
#include "crypto/randomsource.h"

#include <QString>

#include <deque>
#include <utility>
#include <vector>

namespace qvl::crypto::test {

// Hands out the given values in order, then zeros: pins the header values down.
class FixedRandom final : public IRandomSource
{
public:
    FixedRandom(std::initializer_list<std::uint32_t> values = {}) : values_(values) {}
    void push(std::uint32_t v) { values_.push_back(v); }
    std::uint32_t next32() override
    {
        // Counted even once the queue is empty, so calls tells how many values the code asked for,
        // not how many were preset.
        ++calls;
        if (values_.empty())
            return 0;
        const std::uint32_t v = values_.front();
        values_.pop_front();
        return v;
    }
    int calls = 0;

private:
    std::deque<std::uint32_t> values_;
};

class RecordingMessages final : public ICryptMessages
{
public:
    void showFailure(const QString& text, const QString& title) override { shown.emplace_back(text, title); }
    std::vector<std::pair<QString, QString>> shown; // text, title
};

} // namespace qvl::crypto::test
