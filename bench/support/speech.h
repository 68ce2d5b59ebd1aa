#pragma once

#include <random>

#include <QString>

// Made-up Polish speech about building work, the same for the same seed: the words of the
// generated library's transcripts, mails, analyses and topic states.
class Speech {
public:
    explicit Speech(unsigned seed)
        : m_random(seed) { }

    QString sentence(int words);
    // Words run together without a space, as in a pasted link or a misrecognised passage.
    QString unspaced(int words);
    QString paragraph(int words);

    int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(m_random); }
    int between(int low, int high) { return low + pick(high - low + 1); }
    bool chance(double probability) { return std::bernoulli_distribution(probability)(m_random); }

private:
    QString phrase(int words, QChar separator);

    std::mt19937 m_random;
};
