// calibrate measure / save / cancel: the sensing page's jobs.
#include <nlohmann/json.hpp>

#include "calibration/core/calibration_operations.h"
#include "cli/arguments.h"
#include "cli/job.h"

namespace tagwright::cli {

namespace {

class CalibrationJob : public Job {
 public:
  std::string EthernetRefusal() const override { return CALIBRATION_ETHERNET_TEXT; }
};

class MeasureJob : public CalibrationJob {
 public:
  MeasureJob(int sensingType, int lengthMm, bool json) : sensingType_(sensingType), lengthMm_(lengthMm), json_(json) {}
  bool JsonOutput() const override { return json_; }
  void SetJsonOutput() override { json_ = true; }

  int Run(JobContext& context) override {
    MessageNotices notices(context.io, true);
    const SensingMeasurement m = MeasureSensing(context.Port(), lengthMm_, sensingType_, notices);
    if (json_) {
      nlohmann::ordered_json doc;
      doc["counts"] = m.counts;
      doc["peaks"] = {{"low", m.analysis.lo}, {"high", m.analysis.hi}};
      doc["threshold"] = m.proposedThreshold;
      doc["whole_reply"] = m.wholeReply;
      context.io.out(doc.dump() + "\n");
    } else {
      std::string counts;
      for (uint16_t c : m.counts) counts += (counts.empty() ? "" : " ") + std::to_string(c);
      context.io.out("counts: " + counts + "\npeaks: " + std::to_string(m.analysis.lo) + " " +
                     std::to_string(m.analysis.hi) + "\nthreshold: " + std::to_string(m.proposedThreshold) + "\n");
    }
    return m.wholeReply ? EXIT_OK : EXIT_PRINTER;
  }

 private:
  int sensingType_, lengthMm_;
  bool json_;
};

class SaveJob : public CalibrationJob {
 public:
  SaveJob(int threshold, int gapCount) : threshold_(threshold), gapCount_(gapCount) {}
  int Run(JobContext& context) override {
    if (SaveCalibration(context.Port(), threshold_, gapCount_)) return EXIT_OK;
    context.io.message("tagwright-cli: the calibration was not delivered");
    return EXIT_PRINTER;
  }

 private:
  int threshold_, gapCount_;
};

class CancelJob : public CalibrationJob {
 public:
  int Run(JobContext& context) override {
    if (CancelCalibration(context.Port())) return EXIT_OK;
    context.io.message("tagwright-cli: the cancel was not delivered");
    return EXIT_PRINTER;
  }
};

bool NoPositional(const ArgumentReader& reader, const std::string& name, UsageError& error) {
  if (reader.Positional().empty()) return true;
  error.message = name + " takes no argument '" + reader.Positional()[0] + "'";
  return false;
}

constexpr const char* NOT_ON_ETHERNET = "Refused on Ethernet, as the calibration window is.\n";

}  // namespace

Subcommand CalibrateMeasureSubcommand() {
  Subcommand s;
  s.name = "calibrate measure";
  s.summary = "calibrate measure --media gap|mark --length MM [--json]   the sensor measurement";
  s.help = std::string(
               "Usage: tagwright-cli CONNECTION calibrate measure --media gap|mark --length MM [--json]\n"
               "\n"
               "\"Check Sensing Value\": the printer feeds one label of MM millimetres while it\n"
               "samples its sensor. Prints the 32 counts, both peak levels and the proposed\n"
               "threshold; --json as {\"counts\": [...], \"peaks\": {\"low\": L, \"high\": H},\n"
               "\"threshold\": T, \"whole_reply\": true|false}. Exit status 1 when the reply\n"
               "was not whole (\"Sensing Data Read Fail!\").\n") +
           NOT_ON_ETHERNET +
           "Example: tagwright-cli --serial /dev/ttyUSB0 calibrate measure --media gap --length 100\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({"--json"}, {"--media", "--length"});
    if (!reader.Read(arguments, error) || !NoPositional(reader, "calibrate measure", error)) return nullptr;
    if (!reader.Has("--media") || !reader.Has("--length")) {
      error.message = "calibrate measure wants --media gap|mark and --length MM";
      return nullptr;
    }
    const std::string& media = reader.Value("--media");
    if (media != "gap" && media != "mark") {
      error.message = "--media wants gap or mark, not '" + media + "'";
      return nullptr;
    }
    int64_t length = 0;
    if (!NumberOption(reader, "--length", 1, 1000, length, error)) return nullptr;
    return std::make_unique<MeasureJob>(media == "gap" ? SENSING_GAP : SENSING_BLACK_MARK, static_cast<int>(length),
                                        reader.Has("--json"));
  };
  return s;
}

Subcommand CalibrateSaveSubcommand() {
  Subcommand s;
  s.name = "calibrate save";
  s.summary = "calibrate save --threshold N --gap-count N   store a threshold (gap count 4 to 10)";
  s.help = std::string(
               "Usage: tagwright-cli CONNECTION calibrate save --threshold N --gap-count N\n"
               "\n"
               "\"Save Calibration\": stores the threshold N (as calibrate measure proposes it)\n"
               "with the gap count (4 to 10).\n") +
           NOT_ON_ETHERNET +
           "Example: tagwright-cli --serial /dev/ttyUSB0 calibrate save --threshold 96 --gap-count 4\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {"--threshold", "--gap-count"});
    if (!reader.Read(arguments, error) || !NoPositional(reader, "calibrate save", error)) return nullptr;
    if (!reader.Has("--threshold") || !reader.Has("--gap-count")) {
      error.message = "calibrate save wants --threshold N and --gap-count N";
      return nullptr;
    }
    int64_t threshold = 0, gapCount = 0;
    if (!NumberOption(reader, "--threshold", 0, 999, threshold, error) ||
        !NumberOption(reader, "--gap-count", GAP_COUNT_BASE, GAP_COUNT_BASE + 6, gapCount, error))
      return nullptr;
    return std::make_unique<SaveJob>(static_cast<int>(threshold), static_cast<int>(gapCount));
  };
  return s;
}

Subcommand CalibrateCancelSubcommand() {
  Subcommand s;
  s.name = "calibrate cancel";
  s.summary = "calibrate cancel                          end a calibration";
  s.help = std::string(
               "Usage: tagwright-cli CONNECTION calibrate cancel\n"
               "\n"
               "\"Cancel Calibration\": ends a calibration, also when nothing was measured.\n") +
           NOT_ON_ETHERNET + "Example: tagwright-cli --serial /dev/ttyUSB0 calibrate cancel\n";
  s.parse = [](const std::vector<std::string>& arguments, UsageError& error) -> std::unique_ptr<Job> {
    ArgumentReader reader({}, {});
    if (!reader.Read(arguments, error) || !NoPositional(reader, "calibrate cancel", error)) return nullptr;
    return std::make_unique<CancelJob>();
  };
  return s;
}

}  // namespace tagwright::cli
