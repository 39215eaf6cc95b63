// The face detector with the converted cascades on a photograph: scikit-image's astronaut, whose
// path the build hands over in KV_FACE_PHOTO. Besides her face the detector reports a second,
// upside-down box over the grey background to her left (the picture's right): the frontal
// cascade read in the upside-down view accepts it, nothing merges it with the face, and its
// score stands above the threshold. What it reports is pinned here, and that the candidate
// leaves the correction of the photograph as it is.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "driver/gd/correction/ac_face_internal.h"
#include "driver/gd/correction/ac_face_step.h"
#include "driver/gd/correction/tools/analysis.h"
#include "driver/gd/correction/tools/image_io.h"

namespace {

AcParams Mode(int mode) {
  AcParams p{};
  p.header = 56;
  p.mode = mode;
  p.reserved9 = 1;
  return p;
}

void UprightOnly(AcEngineSettings* s, void*) { s->reference.regionMask = 1; }

class FacePhoto : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const char* path = std::getenv("KV_FACE_PHOTO");
    if (path == nullptr || *path == 0) return;
    std::string error;
    loaded_ = kvcorrect::ReadPictureFile(path, &photo_, &error);
    ASSERT_TRUE(loaded_) << path << ": " << error;
  }
  void SetUp() override {
    if (!loaded_) GTEST_SKIP() << "KV_FACE_PHOTO names no photograph";
  }
  static bool Analyse(int mode, kvcorrect::Analysis* out, bool uprightOnly = false) {
    return kvcorrect::AnalysePicture(photo_.rgb.data(), photo_.width, photo_.height, Mode(mode), out,
                                     uprightOnly ? UprightOnly : nullptr);
  }

  static kvcorrect::Picture photo_;
  static bool loaded_;
};

kvcorrect::Picture FacePhoto::photo_;
bool FacePhoto::loaded_ = false;

// The detector on the scene sample with the analysis's face settings, as the face step runs it.
struct DetectorRun {
  AcFaceDetector det;
  std::int32_t rc;
  DetectorRun(const kvcorrect::Analysis& a, std::int32_t views) {
    const AcFaceSettings s = AcFaceSettingsOf(a.settings);
    EXPECT_EQ(0, AcDetectorOpen(&det));
    EXPECT_EQ(0, AcDetectorCreateConfig(&det));
    EXPECT_EQ(0, AcDetectorApply(&det, {s.maxFaces, s.minSize, s.maxSize, views, s.rotated, s.cascades, s.threshold,
                                        s.workLimit}));
    const AcDetectorImage image{a.sample.rgb.data(), a.sample.width, a.sample.height, 3 * a.sample.width, 2};
    rc = AcDetectorRun(&det, &image);
  }
  ~DetectorRun() { AcDetectorClose(&det); }
  const AcDetectionList& list() const { return *det.list; }
  std::int32_t Score(int i) const {
    std::int32_t c[4][2], score = -1;
    EXPECT_EQ(0, AcDetectorGetFaceCorners(det.list.get(), i, c[0], c[1], c[2], c[3], &score));
    return score;
  }
};

TEST_F(FacePhoto, TheFaceAndAnUpsideDownCandidateOverTheBackground) {
  kvcorrect::Analysis a;
  ASSERT_TRUE(Analyse(6, &a)) << a.failedStep;
  ASSERT_EQ(240, a.sample.width);
  ASSERT_EQ(240, a.sample.height);
  const AcFaceSettings s = AcFaceSettingsOf(a.settings);
  EXPECT_EQ(15, s.viewFlags) << "all four views: upright, both quarter turns, upside down";
  EXPECT_EQ(3, s.cascades) << "frontal and profile";
  EXPECT_EQ(500, s.threshold);

  const DetectorRun all(a, s.viewFlags);
  ASSERT_EQ(0, all.rc);
  ASSERT_EQ(2, all.list().count);
  const struct {
    std::int32_t x, y, w, hits, viewMask, score;
    bool eyes;
    const char* what;
  } want[] = {
      {82, 30, 46, 6, 1, 1000, true, "her face: upright, six windows, both eyes"},
      {138, 74, 48, 4, 8, 800, false, "the background: upside down, two windows and two more in verification"},
  };
  for (int i = 0; i < 2; ++i) {
    const AcDetection& d = all.list().detections[i];
    const std::int32_t* e = all.list().eyes[i];
    EXPECT_EQ(want[i].x, d.x) << want[i].what;
    EXPECT_EQ(want[i].y, d.y) << want[i].what;
    EXPECT_EQ(want[i].w, d.w) << want[i].what;
    EXPECT_EQ(want[i].w, d.h) << want[i].what;
    EXPECT_EQ(want[i].hits, d.hits) << want[i].what;
    EXPECT_EQ(want[i].viewMask, d.viewMask) << want[i].what;
    EXPECT_EQ(500, d.confidence) << want[i].what;
    EXPECT_EQ(0, d.rotation) << want[i].what << ": found in the image as it is, not in a turned copy";
    EXPECT_EQ(0, d.pass) << want[i].what << ": the frontal cascade";
    EXPECT_EQ(want[i].score, all.Score(i)) << want[i].what << ": confidence 500 and the bonus of its hits";
    EXPECT_EQ(want[i].eyes, e[0] != -1 && e[8] != -1) << want[i].what;
  }
  // Only the upside-down view finds the candidate; the face is the same without it.
  const DetectorRun upright(a, 1);
  ASSERT_EQ(0, upright.rc);
  ASSERT_EQ(1, upright.list().count);
  EXPECT_EQ(0, std::memcmp(&all.list().detections[0], &upright.list().detections[0], sizeof(AcDetection)));

  // The face step keeps both, sorted by score; the candidate's top edge runs right to left.
  ASSERT_EQ(2, a.stats.faceCount);
  EXPECT_EQ(1000, a.stats.faces[0].score);
  EXPECT_EQ(0, a.stats.faces[0].tilt);
  EXPECT_EQ(800, a.stats.faces[1].score);
  EXPECT_EQ(1800, a.stats.faces[1].tilt);
  EXPECT_GT(a.stats.faces[1].sampleCorners[0], a.stats.faces[1].sampleCorners[2]) << "its top-left lies right";
  EXPECT_GT(a.stats.faces[1].sampleCorners[1], a.stats.faces[1].sampleCorners[5]) << "and below its bottom-left";
  EXPECT_EQ(2, a.amounts.decision.faceCount) << "both count as faces";
}

// Both faces count, but the correction comes out as it would with the face alone: the face is
// bright, so the tone curves do not lift it whatever the mean of the two; the grey candidate
// lies too far from the skin references to join the skin colour.
TEST_F(FacePhoto, TheUpsideDownCandidateLeavesTheCorrectionAsItIs) {
  for (int mode : {6, 10}) {  // the modes that weigh faces
    kvcorrect::Analysis all, upright;
    ASSERT_TRUE(Analyse(mode, &all)) << all.failedStep;
    ASSERT_TRUE(Analyse(mode, &upright, true)) << upright.failedStep;
    ASSERT_EQ(2, all.stats.faceCount) << "mode " << mode;
    ASSERT_EQ(1, upright.stats.faceCount) << "mode " << mode;
    EXPECT_EQ(100, all.amounts.decision.faceWeight) << "mode " << mode << ": the faces' amounts are in use";
    EXPECT_NE(0, all.amounts.skin.count[0]) << "mode " << mode << ": skin curves were made";
    EXPECT_EQ(2, all.amounts.decision.faceCount);
    EXPECT_EQ(1, upright.amounts.decision.faceCount);
    // The face count is only reported; every other amount is the same.
    upright.amounts.decision.faceCount = all.amounts.decision.faceCount;
    EXPECT_EQ(0, std::memcmp(&all.amounts, &upright.amounts, sizeof all.amounts)) << "mode " << mode;
  }
}

}  // namespace
