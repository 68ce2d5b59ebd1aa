#include "import_library.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include "library/file_io.h"
#include "library/paths.h"
#include "processing/pipeline_runner.h"
#include "support/library_fixture.h"
#include "support/stand_in_programs.h"
#include "support/test_home.h"

void ImportLibrary::SetUp() {
    auto config = LibraryFixture::configWith(
        {LibraryFixture::project(QStringLiteral("alfa"), QStringLiteral("Alfa"),
            {LibraryFixture::group(QStringLiteral("g-1"), QStringLiteral("Jeden"))})});
    config.projects[0].aiMode = AIMode::off;
    LibraryFixture::writeConfig(config);
    // The resource path is applied after the state is built, through its resources() accessor.
    const auto resources = StandInPrograms::standInResources();
    StandInPrograms::installExtractor();

    state = std::make_unique<AppState>();
    state->resources().setPath(resources);
    // Created after the state so that every error shown during a test is recorded.
    errors = std::make_unique<QSignalSpy>(state.get(), &AppState::errorShown);
}

void ImportLibrary::TearDown() {
    // Skipped when SetUp failed before building the state.
    if (state)
        settle();
}

QString ImportLibrary::material(const QString& name, const QByteArray& contents) {
    return TestHome::writeFile(QStringLiteral("in/") + name, contents);
}

QString ImportLibrary::picture(const QString& name, Qt::GlobalColor color) {
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(color);
    const auto path = TestHome::path() + QStringLiteral("/in/") + name;
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_TRUE(image.save(path));
    return path;
}

bool ImportLibrary::import(
    const QStringList& paths, const QString& projectId, const std::optional<QString>& groupId) {
    // Runs the event loop until the import task ends and returns its result.
    return QCoro::waitFor(state->importFiles(paths, projectId, groupId));
}

QStringList ImportLibrary::itemFolders() const {
    // Sorted by name, so folders named by time come out oldest first.
    return QDir(Paths::sessions()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
}

QList<SessionMeta> ImportLibrary::madeItems() const {
    QList<SessionMeta> items;
    for (const auto& folder : itemFolders()) {
        // Folders without a loadable record, such as ones holding only the user's files, are
        // skipped.
        if (auto meta = SessionMeta::load(Paths::sessions() + u'/' + folder))
            items.append(*meta);
    }
    return items;
}

void ImportLibrary::settle() {
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return state->pipelineRunner().runningIds().isEmpty(); }, 15000));
}

QStringList ImportLibrary::importedMaterial() const {
    QStringList names;
    for (const auto& meta : madeItems()) {
        for (const auto& file : meta.files.value_or(QStringList{}))
            names.append(QFileInfo(file).fileName());
        for (const auto& screen : meta.screens)
            names.append(screen.window.value_or(QString()));
        // The recording is matched by bytes: every file under 'in/' with identical contents is
        // added, so two identical inputs both appear.
        const auto audio = meta.audioFile.isEmpty()
            ? std::nullopt
            : FileIO::readBytes(Paths::sessions() + u'/' + meta.id + u'/' + meta.audioFile);
        if (!audio)
            continue;
        for (QDirIterator walk(TestHome::path() + QStringLiteral("/in"), QDir::Files,
                 QDirIterator::Subdirectories);
             walk.hasNext();) {
            if (FileIO::readBytes(walk.next()) == audio)
                names.append(walk.fileName());
        }
    }
    names.sort();
    return names;
}
