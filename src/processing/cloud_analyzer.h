#pragma once

#include <QString>

// The server-side analysis of one item folder, for the processing script ("--analyze"): sends
// the prompt, the item's text files and up to 16 screenshots to the server, writes the result
// as the item's result.json and the Markdown to the output file.
namespace CloudAnalyzer {

// Exit statuses, with their line on standard error.
enum Status : int {
    success = 0,
    serverFailed = 1, // "Serwer AI: …"; also when the answer carries no usable result
    notSignedIn = 2, // "Brak logowania do konta Vessamoor"
    promptUnreadable = 3,
};

// Blocks until the server's reply has been handled (an event loop turns meanwhile).
// `outFile` "-" writes no Markdown.
int run(const QString& dir, const QString& promptFile, const QString& outFile);

} // namespace CloudAnalyzer
