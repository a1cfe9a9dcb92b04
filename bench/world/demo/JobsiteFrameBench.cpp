// The frame a player sees of a jobsite against bare OpenGL doing the same work: the demo jobsite
// after its timeline (the world frozen from then on), seen from its fixed camera at 1024 x 768 on
// the headless OpenGL device. The engine's frame is the renderer's scene update and render; the
// baseline is that very frame recorded as the engine draws it (a display list compiled and
// executed while the engine draws: the same triangles, textures, states and order) and replayed.
// Every frame of both sides is finished (glFinish) before the next.
//
// Each repetition times a batch of frames of each side, the order turning every repetition, by
// real time and by the main thread's processor time; printed are the ratios of the medians of at
// least 9 repetitions. Equal work is checked in every repetition, untimed: the last frame of both
// sides read back must match (a handful of pixels may differ by rounding) and the primitives GL
// generated per frame (GL_PRIMITIVES_GENERATED) must be equal; otherwise no ratio is printed and
// the program fails. Also printed: draws and triangles per frame, the draws of the same frame with
// the renderer's merging of draws switched off (the two pictures must match, or the program
// fails), and the first frame drawn after the site was built against a steady frame, on 9 sites
// built afresh (target 2 for the median; each site's ratio is printed beside the steady frames' own
// spread).
//
//   jobsite_frame [--smoke] [CONTENT]   (the generated data tree; the build's own by default)
// --smoke runs only the timeline's first frames and two short repetitions: a check that every part
// runs, not a figure. For people looking into a frame:
//   BF_FRAME_CALLS=FILE      writes the device calls of one engine frame to FILE, one a line;
//   BF_FRAME_IMAGES=PREFIX   writes the first repetition's two frames as PREFIX_engine.ppm and
//                            PREFIX_replay.ppm;
//   BF_FRAME_PROFILE=N       draws N engine frames (N replays with BF_FRAME_PROFILE_REPLAY=1) after
//                            the recording and nothing else, for a profiler.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/support/Outcome.h"
#include "bench/support/PairedRuns.h"
#include "platform/gfx/CallLog.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/gl/GlBackend.h"
#include "render/frame/qwDrawBatch.h"
#include "render/manager/qwGraphicsManager.h"
#include "services/files/qwFileManager.h"
#include "tools/demo_jobsite/DemoJobsite.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;
// Pixels whose channels differ by more than kChannelSlack count as different; at most
// kDifferentPixels of them pass (rounding of the two paths may differ at a few edges).
constexpr int kChannelSlack = 2;
constexpr int kDifferentPixels = 16;
// Merged pieces are placed in the world on the processor, so their vertices and normals round
// otherwise than through the GL's own transform: pixels along some triangle edges turn over. The
// frame drawn with and without merging may differ in one pixel in two thousand.
constexpr int kMergedPixels = kWidth * kHeight / 2000;

struct Settings
{
    bool smoke = false;
    int timelineFrames = -1; // the whole timeline
    int warmUp = 10;
    int repetitions = 11;
    int framesPerSide = 20;
    int firstFrameSites = 9; // sites built afresh, each timing its first frame against its steady ones
};

class Stage
{
public:
    explicit Stage(const Settings& settings) : settings_(settings), host_(kWidth, kHeight) {}

    bool Build()
    {
        site_ = std::make_unique<demo::DemoSite>(&host_);
        if (!site_->IsReady() || !site_->Build())
            return false;
        graphics_ = site_->GetGraphics();
        device_ = graphics_->GetDevice();
        control_ = device_ ? device_->GetTestControl() : nullptr;
        if (!control_)
            return false;
        control_->Log().SetEnabled(false); // as the game runs
        return true;
    }
    void RunTimeline() { site_->RunTimeline(settings_.timelineFrames); }

    // The renderer's frame of the frozen world, finished.
    void EngineFrame()
    {
        graphics_->UpdateScene(0.0f);
        graphics_->Render();
        glFinish();
    }
    void Replay()
    {
        glCallList(list_);
        glFinish();
    }

    // Records the engine's next frame while it draws; false when GL would not.
    bool Record()
    {
        list_ = glGenLists(1);
        if (list_ == 0)
            return false;
        // GL's list compiler would swap the red and blue of colours in the device's byte order.
        control_->SetRecordableColors(true);
        glNewList(list_, GL_COMPILE_AND_EXECUTE);
        graphics_->UpdateScene(0.0f);
        graphics_->Render();
        glEndList();
        control_->SetRecordableColors(false);
        glFinish();
        return glGetError() == GL_NO_ERROR;
    }
    void ForgetRecording()
    {
        if (list_ != 0)
            glDeleteLists(list_, 1);
        list_ = 0;
    }

    std::vector<std::uint8_t> ReadBack()
    {
        std::vector<std::uint8_t> pixels;
        device_->ReadBackBuffer({0, 0, kWidth, kHeight}, pixels);
        return pixels;
    }

    void SetMerging(bool on) { graphics_->GetDrawBatch().SetEnabled(on); }
    // Of the last counted frame's draws, those merged from several pieces, and those of them drawn
    // from where the frame before placed their vertices.
    std::uint64_t MergedDraws() const { return mergedDraws_; }
    std::uint64_t KeptDraws() const { return keptDraws_; }

    // Draws and primitives of one engine frame, as the device counts them; with BF_FRAME_CALLS its
    // calls written to that file.
    // One engine frame's draws and primitives; BF_FRAME_CALLS names a file for its calls unless
    // writeCalls is false.
    void CountFrame(std::uint64_t& draws, std::uint64_t& primitives, bool writeCalls = true)
    {
        const char* callsFile = writeCalls ? std::getenv("BF_FRAME_CALLS") : nullptr;
        if (callsFile) {
            control_->Log().Clear();
            control_->Log().SetEnabled(true);
        }
        const std::uint64_t d = control_->DrawCalls(), p = control_->Primitives();
        const qwDrawBatch& batch = graphics_->GetDrawBatch();
        const std::uint64_t m = batch.MergedDraws(), k = batch.KeptDraws();
        EngineFrame();
        draws = control_->DrawCalls() - d;
        primitives = control_->Primitives() - p;
        mergedDraws_ = batch.MergedDraws() - m;
        keptDraws_ = batch.KeptDraws() - k;
        if (callsFile) {
            control_->Log().SetEnabled(false);
            if (std::FILE* out = std::fopen(callsFile, "w")) {
                for (const std::string& line : control_->Log().Lines())
                    std::fprintf(out, "%s\n", line.c_str());
                std::fclose(out);
            }
            control_->Log().Clear();
        }
    }

private:
    const Settings& settings_;
    gfx::gl::HeadlessWindowHost host_;
    std::unique_ptr<demo::DemoSite> site_;
    qwGraphicsManager* graphics_ = nullptr;
    gfx::Device* device_ = nullptr;
    gfx::TestControl* control_ = nullptr;
    GLuint list_ = 0;
    std::uint64_t mergedDraws_ = 0, keptDraws_ = 0;
};

// A top-down B, G, R read-back as a binary PPM.
void WritePpm(const std::string& path, const std::vector<std::uint8_t>& bgr)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return;
    std::fprintf(out, "P6 %d %d 255\n", kWidth, kHeight);
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3) {
        const std::uint8_t rgb[3] = {bgr[i + 2], bgr[i + 1], bgr[i]};
        std::fwrite(rgb, 1, 3, out);
    }
    std::fclose(out);
}

int DifferentPixels(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b)
{
    if (a.size() != b.size() || a.empty())
        return kWidth * kHeight;
    int different = 0;
    for (std::size_t i = 0; i < a.size(); i += 3)
        for (std::size_t c = 0; c < 3; ++c)
            if (std::abs(int(a[i + c]) - int(b[i + c])) > kChannelSlack) {
                ++different;
                break;
            }
    return different;
}

// Primitives GL generated per frame over a batch of frames.
class PrimitiveQuery
{
public:
    PrimitiveQuery() { glGenQueries(1, &query_); }
    ~PrimitiveQuery() { glDeleteQueries(1, &query_); }
    void Begin() { glBeginQuery(GL_PRIMITIVES_GENERATED, query_); }
    std::uint64_t End(int frames)
    {
        glEndQuery(GL_PRIMITIVES_GENERATED);
        GLuint64 count = 0;
        glGetQueryObjectui64v(query_, GL_QUERY_RESULT, &count);
        return frames > 0 ? count / std::uint64_t(frames) : 0;
    }

private:
    GLuint query_ = 0;
};

// The engine's frame against its replay; false when a side could not run at all.
bool FrameAgainstReplay(const Settings& settings)
{
    Stage stage(settings);
    if (!stage.Build()) {
        std::printf("jobsite frame / its replay: not run (the demo jobsite could not be built on the headless "
                    "OpenGL device)\n");
        return false;
    }
    stage.RunTimeline();
    for (int i = 0; i < settings.warmUp; ++i)
        stage.EngineFrame();
    // The same frame drawn with every piece by itself: fewer draws must show the same picture.
    std::uint64_t unmergedDraws = 0, triangles = 0, draws = 0;
    stage.SetMerging(false);
    stage.CountFrame(unmergedDraws, triangles);
    const std::vector<std::uint8_t> unmerged = stage.ReadBack();
    stage.SetMerging(true);
    stage.EngineFrame();
    stage.CountFrame(draws, triangles);
    const int mergedApart = DifferentPixels(unmerged, stage.ReadBack());
    std::printf("jobsite frame: %llu draws with draws merged, %llu without; %d pixels apart (at most %d may be); "
                "%llu merged draws, %llu of them drawn as the frame before placed them\n",
                (unsigned long long)draws, (unsigned long long)unmergedDraws, mergedApart, kMergedPixels,
                (unsigned long long)stage.MergedDraws(), (unsigned long long)stage.KeptDraws());
    if (mergedApart > kMergedPixels) {
        std::printf("jobsite frame: merging draws changed the picture\n");
        bfbench::NoteFailedComparison();
    }
    if (!stage.Record()) {
        std::printf("jobsite frame / its replay: not run (GL would not record the frame)\n");
        return false;
    }
    if (const char* frames = std::getenv("BF_FRAME_PROFILE")) {
        const bool replay = std::getenv("BF_FRAME_PROFILE_REPLAY") != nullptr;
        for (int i = std::atoi(frames); i > 0; --i)
            replay ? stage.Replay() : stage.EngineFrame();
        return true;
    }

    bfbench::PairedRuns real(bfbench::PairedRuns::Clock::Real), cpu(bfbench::PairedRuns::Clock::Processor);
    PrimitiveQuery query;
    int worstPixels = 0;
    std::uint64_t enginePrimitives = 0, replayPrimitives = 0;
    for (int r = 0; r < settings.repetitions; ++r) {
        double realTime[2] = {0, 0}, cpuTime[2] = {0, 0};
        std::uint64_t primitives[2] = {0, 0};
        std::vector<std::uint8_t> image[2];
        for (int turn = 0; turn < 2; ++turn) {
            const int side = (r + turn) % 2; // 0 the engine, 1 the replay
            query.Begin();
            const double r0 = real.Now(), c0 = cpu.Now();
            for (int f = 0; f < settings.framesPerSide; ++f)
                side == 0 ? stage.EngineFrame() : stage.Replay();
            realTime[side] = (real.Now() - r0) / settings.framesPerSide;
            cpuTime[side] = (cpu.Now() - c0) / settings.framesPerSide;
            primitives[side] = query.End(settings.framesPerSide);
            image[side] = stage.ReadBack();
        }
        const int different = DifferentPixels(image[0], image[1]);
        if (const char* prefix = std::getenv("BF_FRAME_IMAGES"); prefix && r == 0) {
            WritePpm(std::string(prefix) + "_engine.ppm", image[0]);
            WritePpm(std::string(prefix) + "_replay.ppm", image[1]);
        }
        worstPixels = std::max(worstPixels, different);
        enginePrimitives = primitives[0];
        replayPrimitives = primitives[1];
        const bool same = different <= kDifferentPixels && primitives[0] == primitives[1] && primitives[0] > 0;
        if (!same)
            std::printf("repetition %d: %d pixels differ, %llu / %llu primitives a frame\n", r, different,
                        (unsigned long long)primitives[0], (unsigned long long)primitives[1]);
        real.Record(realTime[0], realTime[1], same);
        cpu.Record(cpuTime[0], cpuTime[1], same);
    }
    stage.ForgetRecording();

    std::printf("jobsite frame at %d x %d, headless OpenGL: %llu draws, %llu triangles a frame (device count); GL "
                "generated %llu primitives a frame on both sides\n",
                kWidth, kHeight, (unsigned long long)draws, (unsigned long long)triangles,
                (unsigned long long)enginePrimitives);
    const std::string check = "in every repetition the last frames of both sides read back alike (at most " +
                              std::to_string(kDifferentPixels) + " pixels off by more than " +
                              std::to_string(kChannelSlack) + "; worst " + std::to_string(worstPixels) +
                              ") and GL generated as many primitives a frame on both (" +
                              std::to_string(enginePrimitives) + " / " + std::to_string(replayPrimitives) + ")";
    real.SetCheck(check);
    cpu.SetCheck(check);
    real.Print("jobsite frame / its replay, real time", 1.1);
    cpu.Print("jobsite frame / its replay, main thread", 1.3);
    if (settings.smoke)
        std::printf("  (a smoke run: a check that every part runs, not a figure)\n");
    return true;
}

// The first frame after the site was built against the frames after it, on sites built afresh: the
// level's textures and buffers are made as it is built, and it is drawn once unseen and waited for
// behind the loading screen, so the first frame should cost what the others do. Both draw the
// same: the first frame's draws and primitives are those of a steady frame after it.
void FirstFrame(const Settings& settings)
{
    std::vector<double> ratios, firsts, steadies, steadyPeaks;
    for (int s = 0; s < settings.firstFrameSites; ++s) {
        Stage stage(settings);
        if (!stage.Build()) {
            std::printf("first playing frame / a steady frame: not run (no site)\n");
            bfbench::NoteFailedComparison();
            return;
        }
        bfbench::PairedRuns clock(bfbench::PairedRuns::Clock::Real);
        std::uint64_t firstDraws = 0, firstPrimitives = 0;
        const double t0 = clock.Now();
        stage.CountFrame(firstDraws, firstPrimitives, false);
        const double first = clock.Now() - t0;
        std::vector<double> steady;
        for (int f = 0; f < 15; ++f) {
            const double t1 = clock.Now();
            stage.EngineFrame();
            steady.push_back(clock.Now() - t1);
        }
        std::uint64_t steadyDraws = 0, steadyPrimitives = 0;
        stage.CountFrame(steadyDraws, steadyPrimitives, false);
        if (firstDraws != steadyDraws || firstPrimitives != steadyPrimitives) {
            std::printf("first playing frame / a steady frame: not equal work (%llu draws, %llu primitives against "
                        "%llu, %llu)\n",
                        (unsigned long long)firstDraws, (unsigned long long)firstPrimitives,
                        (unsigned long long)steadyDraws, (unsigned long long)steadyPrimitives);
            bfbench::NoteFailedComparison();
            return;
        }
        const double median = bfbench::Median(steady);
        firsts.push_back(first);
        steadies.push_back(median);
        ratios.push_back(median > 0 ? first / median : 0);
        steadyPeaks.push_back(median > 0 ? *std::max_element(steady.begin(), steady.end()) / median : 0);
    }
    // The target is the median over the sites. Each site's first frame is a single frame, which a
    // busy machine can stall like any other: the steady frames' own slowest, against their median,
    // shows how far a frame that does no extra work strays.
    const double ratio = bfbench::Median(ratios);
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("first playing frame / a steady frame, real time: %.2f ms / %.2f ms, median ratio %.2f over %d "
                "sites (target <= 2.00)%s\n",
                bfbench::Median(firsts) * 1e3, bfbench::Median(steadies) * 1e3, ratio, settings.firstFrameSites,
                ratio <= 2.0 ? "" : "  MISSED");
    std::printf("  each site's first frame / its steady median: %.2f to %.2f; the slowest steady frame / its "
                "median: median %.2f, highest %.2f\n",
                *lowest, *highest, bfbench::Median(steadyPeaks),
                *std::max_element(steadyPeaks.begin(), steadyPeaks.end()));
}

} // namespace

int main(int argc, char** argv)
{
    Settings settings;
    std::string content = BF_DEMO_CONTENT;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--smoke") == 0)
            settings.smoke = true;
        else
            content = argv[i];
    }
    if (settings.smoke) {
        settings.timelineFrames = 60;
        settings.warmUp = 2;
        settings.repetitions = 2;
        settings.framesPerSide = 2;
        settings.firstFrameSites = 1;
    }
    std::error_code ec;
    std::filesystem::current_path(content, ec);
    if (ec) {
        std::printf("jobsite_frame: cannot enter %s\n", content.c_str());
        return 1;
    }
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("BRICKFALL_HEADLESS", "1", 0);
    gfx::gl::InstallHeadless();
    qwFileManager* files = qwFileManager::GetInstance();
    if (!FrameAgainstReplay(settings))
        bfbench::NoteFailedComparison();
    FirstFrame(settings);
    std::fflush(stdout);
    delete files;
    gfx::InstallBackend({});
    return bfbench::ExitStatus();
}
