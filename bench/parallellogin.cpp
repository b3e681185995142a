// Logins on one thread per server to slow servers (each answers the user check after 50 ms):
// logins to eight servers take about the time of a login to one, because calls to
// different servers do not wait for each other.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "objectmodel/server/kivserver.h"
#include "platform/kivapi/server/kivembedded.h"

namespace {

constexpr std::chrono::milliseconds kSlowness{50};

std::vector<std::shared_ptr<CKivEmbeddedServer>> MakeServers(int count)
{
    std::vector<std::shared_ptr<CKivEmbeddedServer>> servers;
    for (int i = 0; i < count; ++i) {
        servers.push_back(CKivEmbeddedDirectory::Instance().CreateServer("s" + std::to_string(i)));
        servers.back()->Lock()->SetUser("demo", "secret");
    }
    return servers;
}

void LoginToSlowServers(benchmark::State& state)
{
    CKivEmbeddedDirectory::Instance().Reset();
    const auto servers = MakeServers(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (const auto& server : servers) {
            server->HoldNext("VerifyUser");
            // The server's slowness: its held call goes on 50 ms after it arrived.
            threads.emplace_back([&server] {
                if (server->WaitUntilHeld("VerifyUser", std::chrono::seconds(10))) {
                    std::this_thread::sleep_for(kSlowness);
                }
                server->Release("VerifyUser");
            });
            threads.emplace_back([&server] {
                CKivServer connection(server->GetName().c_str(), "demo", "secret");
                CKivStatusList status;
                benchmark::DoNotOptimize(connection.VerifyUser(&status, nullptr, nullptr, nullptr)
                    && connection.LoadServerInfo());
            });
        }
        for (std::thread& thread : threads) {
            thread.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    CKivEmbeddedDirectory::Instance().Reset();
}

// Keeps the wall time per login round of each server count, to print the ratio at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration) {
                m_times[run.run_name.args] = run.GetAdjustedRealTime();
            }
        }
    }

    void PrintRatio() const
    {
        const auto one = m_times.find("1");
        const auto eight = m_times.find("8");
        if (one != m_times.end() && eight != m_times.end() && one->second > 0) {
            const double ratio = eight->second / one->second;
            // Logins that waited for each other would take about 8 times as long.
            std::printf("\neight slow servers / one slow server: %.2f (target < 2)%s\n", ratio,
                ratio < 2 ? "" : "  OVER TARGET");
        }
    }

private:
    std::map<std::string, double> m_times;
};

} // namespace

BENCHMARK(LoginToSlowServers)->Arg(1)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatio();
    benchmark::Shutdown();
    return 0;
}
