// Distributed runs with the ranks as threads of one process: every rank of the model run and
// of the climate interpolation works on its band, and the files are those of a run alone for
// any rank count (also more ranks than lines). A failure or a stop on one rank fails every
// rank with that rank's reason, and no rank is left waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <barrier>
#include <fstream>
#include <memory>
#include <thread>

#include "ModelRunFixture.h"
#include "jobs/Job.h"
#include "jobs/RunPeers.h"
#include "climate/ClimateInterpolation.h"
#include "bands/LineBand.h"
#include "model/ModelRun.h"

namespace ostrel {
namespace {

using testing::ReadRaster;
using testing::RunProject;
using testing::WriteRaster;
namespace fs = std::filesystem;

// The meetings of ranks that are threads: every rank posts its outcome, waits for the others,
// reads the lowest failing rank, and waits again before the next meeting may overwrite it.
class LocalMeetings {
public:
    explicit LocalMeetings(int size) : m_barrier(size), m_ok(size), m_reasons(size) {}

    bool Meet(int rank, bool ok, std::string& reason) {
        m_ok[rank] = ok;
        m_reasons[rank] = reason;
        m_barrier.arrive_and_wait();
        int first = -1;
        for (std::size_t r = 0; r < m_ok.size() && first < 0; ++r)
            if (!m_ok[r]) first = static_cast<int>(r);
        if (first >= 0) reason = "rank " + std::to_string(first) + ": " + m_reasons[first];
        m_barrier.arrive_and_wait();
        return first < 0;
    }

private:
    std::barrier<> m_barrier;
    std::vector<int> m_ok;
    std::vector<std::string> m_reasons;
};

class LocalPeers : public RunPeers {
public:
    LocalPeers(LocalMeetings& meetings, int rank, int size)
        : m_meetings(meetings), m_rank(rank), m_size(size) {}
    int Rank() const override { return m_rank; }
    int Size() const override { return m_size; }
    bool Meet(bool ok, std::string& reason) override { return m_meetings.Meet(m_rank, ok, reason); }

private:
    LocalMeetings& m_meetings;
    int m_rank, m_size;
};

struct RankOutcome {
    int status = -1;
    bool ok = false;
    std::string reason;
};

// Runs `worker` as `ranks` ranks; `adjust` may change one rank's job before it starts.
std::vector<RankOutcome> RunRanks(int ranks, const ProjectSettings& s, JobWorker worker,
                                  const std::function<void(int, Job&)>& adjust = {}) {
    LocalMeetings meetings(ranks);
    std::vector<std::unique_ptr<LocalPeers>> peers;
    std::vector<std::unique_ptr<Job>> jobs;
    for (int r = 0; r < ranks; ++r) {
        peers.push_back(std::make_unique<LocalPeers>(meetings, r, ranks));
        jobs.push_back(std::make_unique<Job>());
        Job& job = *jobs.back();
        job.settings = s;
        job.threads = 1 + r % 2;
        job.peers = peers.back().get();
        job.Begin();
        if (adjust) adjust(r, job);
    }
    std::vector<RankOutcome> outcomes(ranks);
    std::vector<std::thread> threads;
    for (int r = 0; r < ranks; ++r)
        threads.emplace_back([&, r] { outcomes[r].status = worker(*jobs[r]); });
    for (auto& t : threads) t.join();
    for (int r = 0; r < ranks; ++r) {
        outcomes[r].ok = jobs[r]->succeeded.load() == 1;
        outcomes[r].reason = jobs[r]->FailureReason();
        EXPECT_TRUE(jobs[r]->Finished()) << "rank " << r;
    }
    return outcomes;
}

std::map<std::string, std::string> FilesBelow(const fs::path& root, const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[fs::relative(e.path(), root).string()] = testing::ReadBytes(e.path().string());
    return files;
}

// A 5-line project with pixels out of the mask, an elevation void, derived textures and
// every annual total; its inputs and outputs after a run.
std::map<std::string, std::string> RunOnBands(const std::string& name, int ranks) {
    RunProject p("ranks_" + name, 5, 9, 150, 153);
    auto mask = ReadRaster<uint8_t>(PathField(p.s.watershedFile));
    auto dem = ReadRaster<float>(PathField(p.s.demFile));
    for (int i : {0, 5, 12, 20, 31, 44}) mask[i] = 0;
    dem[22] = 9999.0f;
    WriteRaster(PathField(p.s.watershedFile), mask);
    WriteRaster(PathField(p.s.demFile), dem);
    std::vector<float> sand(p.cells()), silt(p.cells()), clay(p.cells()), om(p.cells());
    for (int i = 0; i < p.cells(); ++i) {
        sand[i] = 10.0f + 7 * (i % 11);
        silt[i] = 60.0f - 5 * (i % 7);
        clay[i] = 100.0f - sand[i] - silt[i];
        om[i] = i % 13 == 0 ? 30.0f : 2.0f;
    }
    p.Input("sand.bin", sand, p.s.sandFile);
    p.Input("silt.bin", silt, p.s.siltFile);
    p.Input("clay.bin", clay, p.s.clayFile);
    p.Input("om.bin", om, p.s.organicMatterFile);
    p.s.usePedotransfer = 1;
    p.s.saveTotalGpp = p.s.saveTotalNpp = p.s.saveTotalNep = p.s.saveTotalEt = 1;
    p.s.waterTableInterval = 2;
    p.s.canopyEvapInterval = 0;

    if (ranks == 0) {
        Job job;
        job.settings = p.s;
        job.threads = 1;
        job.Begin();
        EXPECT_EQ(RunModelThread(job), 0) << job.FailureReason();
    } else {
        for (const RankOutcome& o : RunRanks(ranks, p.s, RunModelThread))
            EXPECT_TRUE(o.ok) << name << ": " << o.reason;
    }
    auto files = FilesBelow(p.dir, p.dir);
    // Rank 0's record of the whole run; it holds times and the rank count, so it is compared
    // apart from the outputs.
    const std::string record = files["out/run.json"];
    EXPECT_NE(record.find("\"status\": \"succeeded\""), std::string::npos) << name;
    EXPECT_NE(record.find("\"ranks\": " + std::to_string(std::max(ranks, 1)) + ","),
              std::string::npos)
        << name;
    files.erase("out/run.json");
    return files;
}

TEST(DistributedRun, EveryFileIsTheSameForEveryRankCount) {
    const auto alone = RunOnBands("alone", 0);
    ASSERT_GT(alone.size(), 100u);
    ASSERT_TRUE(alone.count("in/sand1000.bin"));
    ASSERT_TRUE(alone.count("out/carbonflux/Daily_NEP.bin.total"));
    // 2 and 3 ranks split 5 lines unevenly; 7 ranks leave two ranks without a line.
    for (int ranks : {1, 2, 3, 7}) {
        const auto files = RunOnBands(std::to_string(ranks), ranks);
        ASSERT_EQ(files.size(), alone.size()) << ranks << " ranks";
        for (const auto& [path, bytes] : alone) {
            ASSERT_TRUE(files.count(path)) << ranks << " ranks: " << path;
            EXPECT_TRUE(files.at(path) == bytes) << ranks << " ranks: " << path;
        }
    }
}

TEST(DistributedRun, AFailureOrAStopOnOneRankFailsEveryRankWithItsReason) {
    struct Case {
        const char* name;
        int rank;
        std::function<void(Job&, const RunProject&)> fault;
        const char* reason;  // expected after "rank R: "
    };
    const Case cases[] = {
        // A file that one node cannot see (a path that is not on the shared file system).
        {"missing input", 1,
         [](Job& job, const RunProject& p) {
             SetPathField(job.settings.landCoverFile, (p.dir / "in/elsewhere.bin").string());
         },
         "elsewhere.bin"},
        {"stopped", 2, [](Job& job, const RunProject&) { job.RequestStop(); },
         "stopped by the user"},
        // A day's climate raster that one node cannot see: the rank fails inside the day,
        // after the others have handed in their bands' balances.
        {"day input missing", 2,
         [](Job& job, const RunProject& p) {
             SetPathField(job.settings.outputPaths[kSlotPrecip],
                          (p.dir / "in/Climate_Prec.bin").string());
         },
         "Climate_Prec150"},
        {"invalid record", 0, [](Job& job, const RunProject&) { job.settings.lines = 0; },
         "invalid project settings"},
    };
    for (const Case& c : cases) {
        RunProject p(std::string("ranks_fail_") + std::to_string(c.rank), 5, 4, 150, 151);
        const auto outcomes = RunRanks(3, p.s, RunModelThread, [&](int rank, Job& job) {
            if (rank == c.rank) c.fault(job, p);
        });
        const std::string prefix = "rank " + std::to_string(c.rank) + ": ";
        for (int r = 0; r < 3; ++r) {
            EXPECT_EQ(outcomes[r].status, 1) << c.name << ", rank " << r;
            EXPECT_FALSE(outcomes[r].ok) << c.name << ", rank " << r;
            EXPECT_EQ(outcomes[r].reason.rfind(prefix, 0), 0u) << c.name << ": " << outcomes[r].reason;
            EXPECT_NE(outcomes[r].reason.find(c.reason), std::string::npos)
                << c.name << ": " << outcomes[r].reason;
        }
        // No rank's balance of the failed day is left behind.
        for (const auto& e : fs::directory_iterator(p.dir / "out"))
            EXPECT_NE(e.path().extension(), ".part") << c.name << ": " << e.path();
    }
}

TEST(DistributedClimate, BandsOfRanksWriteTheRastersOfARunAlone) {
    RunProject p("ranks_climate", 7, 5, 200, 202);
    std::vector<float> slope(p.cells()), aspect(p.cells());
    for (int i = 0; i < p.cells(); ++i) {
        slope[i] = static_cast<float>(i % 40);
        aspect[i] = i % 9 == 0 ? -1.0f : static_cast<float>((37 * i) % 360);
    }
    p.Input("slope.bin", slope, p.s.slopeFile);
    p.Input("aspect.bin", aspect, p.s.aspectFile);
    const std::string station = (p.dir / "in/station.txt").string();
    std::ofstream(station) << "46.5 -81.0 100.0 -75.0\n"
                              "200 25.4 12.3 0 9.9 0 21000 3.5\n"
                              "201 18 9 0 9999 4.2 9999 -2\n"
                              "202 22 8.5 0 6 0 -5 1\n";
    SetPathField(p.s.climateFile, station);

    Job alone;
    alone.settings = p.s;
    alone.Begin();
    ASSERT_EQ(RunClimateThread(alone), 0) << alone.FailureReason();
    const auto reference = FilesBelow(p.dir, p.dir / "out/climate");
    ASSERT_EQ(reference.size(), 21u);
    for (int ranks : {2, 3}) {
        fs::remove_all(p.dir / "out/climate");
        fs::create_directories(p.dir / "out/climate");
        for (const RankOutcome& o : RunRanks(ranks, p.s, RunClimateThread))
            EXPECT_TRUE(o.ok) << ranks << " ranks: " << o.reason;
        EXPECT_TRUE(FilesBelow(p.dir, p.dir / "out/climate") == reference) << ranks << " ranks";
    }

    // A station file that one rank cannot read fails every rank.
    const auto outcomes = RunRanks(3, p.s, RunClimateThread, [&](int rank, Job& job) {
        if (rank == 2) SetPathField(job.settings.climateFile, (p.dir / "in/none.txt").string());
    });
    for (const RankOutcome& o : outcomes) {
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.reason.rfind("rank 2: ", 0), 0u) << o.reason;
    }
}

TEST(LineBand, RanksSplitTheLinesIntoBalancedContiguousBands) {
    int next = 0;
    for (int r = 0; r < 3; ++r) {
        const LineBand band = RankBand(7, r, 3);
        EXPECT_EQ(band.first, next);
        EXPECT_EQ(band.count, r == 0 ? 3 : 2);
        next = band.End();
    }
    EXPECT_EQ(next, 7);
    EXPECT_EQ(RankBand(2, 3, 4).count, 0);
    EXPECT_EQ(RankBand(9, 0, 1).count, 9);
}

TEST(LineBand, PhaseBandsCoverTheBandInOrderAndShrinkTowardsTheEnd) {
    struct Case {
        LineBand band;
        int workers, requested, minHeight;
        std::vector<int> heights;
    };
    const Case cases[] = {
        {{10, 600}, 1, 0, 8, {600}},                   // one worker: the whole band
        {{0, 10}, 3, 4, 8, {4, 4, 2}},                 // a requested height wins over the minimum
        {{0, 0}, 2, 0, 8, {}},                         // an empty band has no bands
        {{5, 20}, 2, 0, 8, {8, 8, 4}},                 // the minimum, the last one cut short
        {{0, 100}, 2, 0, 8, {13, 11, 10, 9, 8, 8, 8, 8, 8, 8, 8, 1}},
    };
    for (const Case& c : cases) {
        const std::vector<LineBand> bands = PhaseBands(c.band, c.workers, c.requested, c.minHeight);
        std::vector<int> heights;
        int next = c.band.first;
        for (const LineBand& b : bands) {
            EXPECT_EQ(b.first, next);
            heights.push_back(b.count);
            next = b.End();
        }
        EXPECT_EQ(heights, c.heights) << c.band.count << " lines, " << c.workers << " workers";
    }
}

}  // namespace
}  // namespace ostrel
