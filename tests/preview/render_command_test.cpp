// tagwright --render FILE --output DIR: the options as parsed, and the built
// program run as a user runs it, with no display, on files the test writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/command_line.h"

namespace tagwright {
namespace {

// Puts a program name in front, as main receives it, so the options under test start at index 1.
bool Parse(const QStringList& args, CommandLineOptions& options, QString& error) {
  // The arguments as the program receives them: bytes.
  std::vector<std::string> bytes{"tagwright"};
  for (const QString& a : args) bytes.push_back(a.toStdString());
  return ParseCommandLine(bytes, options, error);
}

// The two options are valid as a pair or not at all. An empty command line parses too and leaves
// renderFile empty, while one option alone, an empty file name or a missing value must fail with
// an error text.
TEST(RenderOption, TakesAFileAndAFolderTogether) {
  CommandLineOptions o;
  QString error;
  ASSERT_TRUE(Parse({"--render", "labels.txt", "--output", "out"}, o, error)) << error.toStdString();
  EXPECT_EQ(o.renderFile, "labels.txt");
  EXPECT_EQ(o.renderFolder, "out");
  CommandLineOptions none;
  ASSERT_TRUE(Parse({}, none, error));
  EXPECT_TRUE(none.renderFile.isEmpty());
  for (const QStringList& args : {QStringList{"--render", "labels.txt"}, QStringList{"--output", "out"},
                                  QStringList{"--render", "", "--output", "out"}, QStringList{"--render"}}) {
    CommandLineOptions bad;
    EXPECT_FALSE(Parse(args, bad, error)) << args.join(' ').toStdString();
    EXPECT_FALSE(error.isEmpty());
  }
}

// exitCode keeps -1 when the program did not start or finish in time, and is -2 after a crash, so
// neither can pass for the 0 or 1 the tests expect.
struct Outcome {
  int exitCode = -1;
  std::string out, err;
};

class RenderCommand : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir.isValid()); }
  QString Path(const QString& name) const { return dir.filePath(name); }
  void Write(const QString& name, const std::string& bytes) {
    // Opened without QIODevice::Text so that CR LF reaches the disk as given. The file closes when
    // f goes out of scope, before Render starts the program on it.
    QFile f(Path(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  // The program with no display and no platform chosen.
  Outcome Render(const QString& file, const QString& folder) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A desktop session on the test machine would otherwise lend the program its display and hide
    // that it needs one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) env.remove(name);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TAGWRIGHT_BINARY), {"--render", file, "--output", folder});
    Outcome r;
    // False after 60 seconds, and also when the program could not be started. The second wait lets
    // the killed process end before p is destroyed.
    if (!p.waitForFinished(60000)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
  }
  QTemporaryDir dir;
};

TEST_F(RenderCommand, WritesOnePictureALabelAndSaysNothing) {
  // The second label sets only a new width, so it keeps the height of 240 and comes out as 320 x
  // 240. P2,1 still gives a single picture. Neither level of out/labels exists beforehand, so the
  // program has to make both.
  Write("two.txt",
        "SW400\r\nSL240,24,G\r\nBD0,0,399,239,B,4\r\nP1\r\nSW320\r\nT10,10,3,1,1,0,0,N,N,'Bob's'\r\nP2,1\r\n");
  const Outcome r = Render(Path("two.txt"), Path("out/labels"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(QDir(Path("out/labels")).entryList(QDir::Files), (QStringList{"label-1.png", "label-2.png"}));
  const QImage first(Path("out/labels/label-1.png"));
  const QImage second(Path("out/labels/label-2.png"));
  EXPECT_EQ(first.size(), QSize(400, 240));
  EXPECT_EQ(second.size(), QSize(320, 240));
  EXPECT_EQ(first.dotsPerMeterX(), 8000);
  EXPECT_LT(qGray(first.pixel(1, 1)), 128);      // the box's frame
  EXPECT_GT(qGray(first.pixel(200, 120)), 128);  // inside it
}

TEST_F(RenderCommand, TwoHundredFullSizeLabelsAreAllWrittenInOneBitADot) {
  // 200 labels of 4 x 6 inches: far more dots together than one picture
  // of the window may hold, each written as soon as it is drawn.
  std::string text;
  // Label n is made with i = n - 1, so its fill starts at row 100 + n - 1. For label 64 that is
  // row 163, and row 162 must still be light; a picture saved under a neighbour's number fails one
  // of the two checks.
  for (int i = 0; i < 200; ++i)
    text += "SW812\r\nSL1218,24,G\r\nBD20,20,792,1198,B,6\r\nBD100," + std::to_string(100 + i) + ",300,400,O\r\nP1\r\n";
  Write("many.txt", text);
  const Outcome r = Render(Path("many.txt"), Path("out"));
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const QStringList files = QDir(Path("out")).entryList(QDir::Files);
  EXPECT_EQ(files.size(), 200);
  EXPECT_FALSE(files.join(' ').contains(QStringLiteral(".part"))) << files.join(' ').toStdString();
  for (const int n : {1, 64, 65, 200}) {
    const QString name = Path(QStringLiteral("out/label-%1.png").arg(n));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << n;
    // Read raw, to see the depth stored in the file itself. In a PNG, 8 signature bytes and a
    // 4-byte chunk length put the IHDR name at 12; width and height fill 16 to 23, and the bit
    // depth is byte 24.
    const QByteArray head = file.read(26);
    EXPECT_EQ(head.mid(12, 4), "IHDR");
    EXPECT_EQ(head[24], 1) << "bits a dot, label " << n;
    const QImage image(name);
    ASSERT_EQ(image.size(), QSize(812, 1218)) << n;
    EXPECT_LT(qGray(image.pixel(22, 22)), 128) << n;            // the frame
    EXPECT_GT(qGray(image.pixel(400, 600)), 128) << n;          // inside it
    EXPECT_LT(qGray(image.pixel(150, 100 + n - 1)), 128) << n;  // the fill's first row, its own for each label
    EXPECT_GT(qGray(image.pixel(150, 100 + n - 2)), 128) << n;  // the row above it
  }
}

TEST_F(RenderCommand, LinesNotDrawnGoToStandardErrorWithTheirFileAndLine) {
  Write("bad.txt", "SW400\r\nBD0,0,10,10,O\r\nQQ1\r\nBD0,0,10,10,Z\r\nP1\r\n");
  const Outcome r = Render(Path("bad.txt"), Path("out"));
  EXPECT_EQ(r.exitCode, 1);
  const std::string file = Path("bad.txt").toStdString();
  EXPECT_EQ(r.err,
            file + ":3: \"QQ1\" is no label command\n" + file + ":4: the type field \"Z\" is not one of OEDSB\n");
  EXPECT_EQ(QDir(Path("out")).entryList(QDir::Files), QStringList{"label-1.png"});
}

TEST_F(RenderCommand, FilesAndFoldersThatCannotBeUsedAreNamed) {
  Write("ok.txt", "BD0,0,10,10,O\r\nP1\r\n");
  Write("plain", "not a folder");
  // One byte over the limit: 16,777,217.
  const std::string big(16 * 1024 * 1024 + 1, 'A');
  Write("big.txt", big);
  struct Case {
    QString file, folder;
    const char* says;
  } cases[] = {{Path("missing.txt"), Path("out"), "no such file"},
               {dir.path(), Path("out"), "not a plain file"},
               {Path("big.txt"), Path("out"), "larger than 16 MB"},
               {"/proc/self/status", Path("out"), "system file"},  // /proc/kmsg would wait for ever
               {Path("ok.txt"), Path("plain"), "cannot make the output folder"},
               {Path("ok.txt"), Path("plain/below"), "cannot make the output folder"}};
  // Each message is searched for as a part of standard error, so the path and other words around
  // it may vary. The last two cases fail because a file named plain stands where a folder is
  // wanted, as the folder itself or as its parent.
  for (const Case& c : cases) {
    const Outcome r = Render(c.file, c.folder);
    EXPECT_EQ(r.exitCode, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace tagwright
