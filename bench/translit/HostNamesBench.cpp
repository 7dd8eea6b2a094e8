// Speed of the host-name transliteration on a mix of paths like those of a Slovak
// user's home directory: mostly UTF-8 with diacritics, some plain ASCII, a few legacy
// 8-bit names and a few names in scripts Windows-1250 lacks.

#include "translit/HostNames.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> kSlovakDirs = {
    "/home/jana/Dokumenty", "/home/jana/Obrázky/Dovolenka Tatry", "/home/jana/Hudba/Ľudovky",
    "/home/jana/Stiahnuté", "/home/jana/Dokumenty/Účty 2023",     "/home/jana/Škola/Čítanky",
};
const std::vector<std::string> kSlovakNames = {
    "Žltý kôň.txt",
    "faktúra č. 12.pdf",
    "Zmluva o dielo – návrh.odt",
    "Fotka z Popradského plesa.jpg",
    "Výpis z účtu.pdf",
    "Úloha na štvrtok.docx",
    "ťava a ďateľ.png",
    "Prihláška na štúdium.pdf",
    "Rozpočet rodiny.ods",
};
const std::vector<std::string> kAsciiPaths = {
    "/home/jana/.config/app/settings.ini",
    "/home/jana/src/project/main.cpp",
    "/home/jana/Dokumenty/report-2023-final.pdf",
};
const std::vector<std::string> kLegacyPaths = {
    // Windows-1250 bytes from an old archive: Čaj.txt, Účty/Žltý kôň.txt
    "/home/jana/Stiahnuté/\xC8\x61j.txt",
    "/home/jana/archiv/\xDA\xE8ty/\x8Elt\xFD k\xF4\xF2.txt",
};
const std::vector<std::string> kOtherScriptPaths = {
    "/home/jana/Hudba/Привет мир.mp3",
    "/home/jana/Stiahnuté/北京地图.pdf",
    "/home/jana/Obrázky/Café à Paris.jpg",
    "/home/jana/Dokumenty/København ½.txt",
};

// A fixed corpus: about 80 % Slovak UTF-8, 12 % ASCII, 4 % legacy, 4 % other scripts.
std::vector<std::string> MakeCorpus() {
    std::mt19937 random(12345);
    std::vector<std::string> corpus;
    for (int i = 0; i < 1000; ++i) {
        const int kind = static_cast<int>(random() % 100);
        const auto pick = [&](const std::vector<std::string>& from) -> const std::string& {
            return from[random() % from.size()];
        };
        if (kind < 80) {
            corpus.push_back(pick(kSlovakDirs) + "/" + pick(kSlovakNames));
        } else if (kind < 92) {
            corpus.push_back(pick(kAsciiPaths));
        } else if (kind < 96) {
            corpus.push_back(pick(kLegacyPaths));
        } else {
            corpus.push_back(pick(kOtherScriptPaths));
        }
    }
    return corpus;
}

void RunOver(benchmark::State& state, const std::vector<std::string>& corpus) {
    std::size_t bytes = 0;
    for (const std::string& path : corpus) {
        bytes += path.size();
    }
    // The first name beyond Windows-1250 makes ICU build its transliterator, once per
    // thread; that is start-up work, not the rate.
    benchmark::DoNotOptimize(plavun::translit::HostRemoveDiacritics("\u0416"));
    for (auto _ : state) {
        for (const std::string& path : corpus) {
            benchmark::DoNotOptimize(plavun::translit::HostRemoveDiacritics(path));
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * corpus.size()));
}

void BM_HostRemoveDiacritics_Mix(benchmark::State& state) {
    static const std::vector<std::string> corpus = MakeCorpus();
    RunOver(state, corpus);
}
BENCHMARK(BM_HostRemoveDiacritics_Mix);

void BM_HostRemoveDiacritics_Slovak(benchmark::State& state) {
    std::vector<std::string> corpus;
    for (const std::string& dir : kSlovakDirs) {
        for (const std::string& name : kSlovakNames) {
            corpus.push_back(dir + "/" + name);
        }
    }
    RunOver(state, corpus);
}
BENCHMARK(BM_HostRemoveDiacritics_Slovak);

void BM_HostRemoveDiacritics_Ascii(benchmark::State& state) {
    RunOver(state, kAsciiPaths);
}
BENCHMARK(BM_HostRemoveDiacritics_Ascii);

void BM_HostRemoveDiacritics_Legacy(benchmark::State& state) {
    RunOver(state, kLegacyPaths);
}
BENCHMARK(BM_HostRemoveDiacritics_Legacy);

void BM_HostRemoveDiacritics_OtherScripts(benchmark::State& state) {
    RunOver(state, kOtherScriptPaths);
}
BENCHMARK(BM_HostRemoveDiacritics_OtherScripts);

} // namespace

BENCHMARK_MAIN();
