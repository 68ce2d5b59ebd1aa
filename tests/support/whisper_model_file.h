#pragma once

#include <QString>

// Writes speech-recognition model files in whisper.cpp's GGML layout with random weights: the
// real file format and tensor shapes, so whisper-cli loads and runs them, but no knowledge of
// speech. They stand in for the downloaded model where none can be fetched.
namespace WhisperModelFile {

struct Shape {
    QString name;
    int vocab = 51865; // multilingual; 51866 for the third generation
    int audioContext = 1500; // 30 s windows
    int width = 384; // the state of both encoder and decoder
    int heads = 6;
    int audioLayers = 4;
    int textContext = 448;
    int textLayers = 4;
    int mels = 80;

    // A few megabytes: enough to carry a recording through the whole chain quickly.
    static Shape plumbing();
    // The shapes of the published models of those names.
    static Shape tiny();
    static Shape base();
    static Shape largeV3Turbo();
};

// Writes the model file (half-precision weights from a fixed seed, layer norms 1 and 0, and a
// vocabulary holding the tokens whisper.cpp looks up by text). False when it cannot be written.
bool write(const QString& path, const Shape& shape);

} // namespace WhisperModelFile
