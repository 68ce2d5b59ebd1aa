/*
 * Recognises the command-line batch modes and runs the chosen one without a window: a cloud
 * analysis of a folder, an AI self-test, a probe of microphone and call apps, or writing speaker
 * data for the AI. run turns argv into strings, select takes the first mode whose flag is present,
 * and only then a QCoreApplication is made; with no flag run returns nullopt and its caller goes
 * on with the normal start. Results go to standard output as single lines whose lists are quoted
 * and escaped by listText.
 */
#include "app/batch_modes.h"

#include <cstdio>

#include <QCoreApplication>
#include <QTimer>

#include <nlohmann/json.hpp>

#include "app/app_identity.h"
#include "capture/call_apps.h"
#include "library/speakers.h"
#include "processing/ai_service.h"
#include "processing/cloud_analyzer.h"

namespace BatchModes {
namespace {

// Asks the AI one question and for one translation about a fixed sample call, printing each
// answer; the process ends with status 0 in every case.
QCoro::Task<> selfTest() {
    QList<AIService::Doc> call;
    call.append({QStringLiteral("Materiał 1 — Telefon od Marka"),
        QStringLiteral("rodzaj: rozmowa\npodsumowanie: Marek prosi o większy przycisk „Zamów” i "
                       "o e-mail z potwierdzeniem do piątku.")});
    const auto ask = co_await AIService::complete(
        QStringLiteral("Odpowiadasz na pytania o materiały użytkownika. Odpowiedz jednym zdaniem."),
        call, QStringLiteral("Pytanie: czego chciał Marek?"), QStringLiteral("low"));
    // A failed question ends the test here, still with status 0, and the translation is never
    // asked.
    if (!ask.value) {
        printLine(QStringLiteral("BŁĄD: ") + ask.value.error().description());
        QCoreApplication::exit(0);
        co_return;
    }
    printLine(QStringLiteral("ZAPYTAJ: ") + *ask.value);

    QList<AIService::Doc> lines;
    lines.append({QStringLiteral("linijki.json"),
        QStringLiteral(R"(["Dzień dobry, tu Marek.","Przycisk jest za mały."])")});
    // The prompt asks for a JSON array of two strings; translationLine accepts only such an array
    // and otherwise prints the answer marked as an error.
    const auto translation = co_await AIService::complete(
        QStringLiteral("Przetłumacz na angielski. Zwróć WYŁĄCZNIE tablicę JSON z 2 elementami."),
        lines, QStringLiteral("Zwróć tablicę JSON."), QStringLiteral("low"));
    if (translation.value)
        printLine(translationLine(*translation.value));
    else
        printLine(QStringLiteral("BŁĄD: ") + translation.value.error().description());
    QCoreApplication::exit(0);
}

} // namespace

std::optional<Analyze> analyze(const QStringList& arguments) {
    // Searching from index 1 skips the program name; the three values after the flag are the
    // folder, the prompt file and the output file.
    const auto at = arguments.indexOf(QStringLiteral("--analyze"), 1);
    // Counts what follows the flag: for "app --analyze a b" that is 2, so no Analyze is made.
    if (at < 0 || arguments.size() - at - 1 < 3)
        return std::nullopt;
    return Analyze{arguments[at + 1], arguments[at + 2], arguments[at + 3]};
}

std::optional<QString> speakers(const QStringList& arguments) {
    const auto at = arguments.indexOf(QStringLiteral("--speakers"), 1);
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

void printLine(const QString& line) {
    // Flushed per line, so a process reading the pipe sees each result at once.
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

std::optional<Mode> select(const QStringList& arguments) {
    // Flags are checked in this order, so --analyze wins over --aitest when both are given.
    if (auto job = analyze(arguments))
        return *job;
    // indexOf from 1 returns -1 or at least 1, so greater than zero means the flag is present.
    if (arguments.indexOf(QStringLiteral("--aitest"), 1) > 0)
        return AITest{};
    if (arguments.indexOf(QStringLiteral("--micprobe"), 1) > 0)
        return MicProbe{};
    if (auto dir = speakers(arguments))
        return WriteSpeakers{*dir};
    return std::nullopt;
}

int analyzeExitStatus(int status) {
    // A process status keeps only 0 to 255, so anything outside, such as 300 or -1, becomes 1.
    return status >= 0 && status <= 255 ? status : 1;
}

QString translationLine(const QString& answer) {
    QStringList lines;
    const auto json = AIService::extractJSON(answer, true);
    // Parsed without exceptions: invalid JSON yields a discarded value, which is not an array, so
    // decoded starts false.
    const auto array = json ? nlohmann::json::parse(json->begin(), json->end(), nullptr, false)
                            : nlohmann::json();
    bool decoded = array.is_array();
    // A non-array is walked as an empty array; a single non-string element rejects the whole
    // answer.
    for (const auto& line : decoded ? array : nlohmann::json::array()) {
        if (!line.is_string()) {
            decoded = false;
            break;
        }
        lines.append(QString::fromStdString(line.get<std::string>()));
    }
    if (!decoded)
        lines = QStringList{QStringLiteral("(błąd) ") + answer};
    return QStringLiteral("TŁUMACZENIE: ") + listText(lines);
}

QString listText(const QStringList& items) {
    QStringList quoted;
    for (auto item : items) {
        // Backslashes are doubled before quotes are escaped, else the backslash added for each
        // quote would be doubled too: a"b and c give ["a\"b", "c"].
        item.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
        item.replace(QLatin1Char('"'), QLatin1String("\\\""));
        quoted.append(QLatin1Char('"') + item + QLatin1Char('"'));
    }
    return QLatin1Char('[') + quoted.join(QLatin1String(", ")) + QLatin1Char(']');
}

QString micProbeLine(const QStringList& micUsers, const QStringList& calls) {
    return QStringLiteral("MIC: %1 CALL: %2").arg(listText(micUsers), listText(calls));
}

std::optional<int> run(int& argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const auto mode = select(arguments);
    if (!mode)
        return std::nullopt;
    // Made only once a batch mode is chosen; argc is passed by reference because QCoreApplication
    // keeps it for its lifetime.
    QCoreApplication app(argc, argv);
    AppIdentity::apply();
    if (const auto* job = std::get_if<Analyze>(&*mode))
        return analyzeExitStatus(CloudAnalyzer::run(job->dir, job->promptFile, job->outFile));
    if (std::holds_alternative<AITest>(*mode)) {
        // Started once the loop turns, so that an answer at once still finds it to end.
        QTimer::singleShot(0, &app, [] { selfTest(); });
        return QCoreApplication::exec();
    }
    if (std::holds_alternative<MicProbe>(*mode)) {
        printLine(micProbeLine(CallApps::allMicUsersNow(), CallApps::usingMicNow()));
        return 0;
    }
    // WriteSpeakers is the only mode left here.
    Speakers::writeForAI(std::get<WriteSpeakers>(*mode).dir);
    return 0;
}

} // namespace BatchModes
