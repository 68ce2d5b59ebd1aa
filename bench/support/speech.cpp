/*
 * Builds made-up Polish text from a fixed word list, each word drawn with the seeded generator's
 * pick, so one seed always yields the same text. phrase joins the words; sentence capitalises and
 * ends it with a period, unspaced uses no separator, and paragraph chains sentences.
 */
#include "support/speech.h"

#include <algorithm>

#include <QStringList>

namespace {

const QStringList kWords{"budżet", "ściana", "łazienka", "kuchnia", "płytki", "wycena", "termin",
    "umowa", "żółty", "ogrzewanie", "okna", "dach", "elewacja", "instalacja", "projekt",
    "spotkanie", "decyzja", "koszt", "zmiana", "wykonawca", "materiał", "dostawa", "gwarancja",
    "faktura", "zaliczka", "tak", "nie", "to", "jest", "będzie", "może", "trzeba", "jeszcze", "już",
    "potem", "więc", "że", "się", "na", "do", "w", "z", "od", "przy", "który", "który", "dobrze",
    "świetnie", "poniedziałek", "piątek", "tydzień", "miesiąc", "złotych", "tysięcy", "metrów",
    "ekipa"};

} // namespace

QString Speech::sentence(int words) {
    auto text = phrase(words, u' ');
    text[0] = text.at(0).toUpper();
    return text + u'.';
}

QString Speech::unspaced(int words) {
    // A null QChar is the sign for phrase to put nothing between words.
    return phrase(words, QChar());
}

QString Speech::paragraph(int words) {
    QStringList sentences;
    while (words > 0) {
        // Sentences take 6 to 16 words and the last takes what remains: 20 words may split as 16
        // and 4.
        const int length = std::min(words, between(6, 16));
        sentences.append(sentence(length));
        words -= length;
    }
    return sentences.join(u' ');
}

QString Speech::phrase(int words, QChar separator) {
    QString text;
    for (int i = 0; i < words; ++i) {
        // No separator before the first word, nor anywhere when the separator is null.
        if (i > 0 && !separator.isNull())
            text += separator;
        text += kWords.at(pick(kWords.size()));
    }
    return text;
}
