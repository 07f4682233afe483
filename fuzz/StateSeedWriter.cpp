// Writes the state reader's seed corpus: the default state and one state per factory preset.
// Usage: kbc_state_seed_writer OUTPUT_DIRECTORY

#include "parameters/VrelFactoryPresets.h"
#include "parameters/VrelStateSerializer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
using namespace tarvesh::dunmeresaucebuscomp;

bool writeFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);

    bool written = true;
    for (const auto& preset : detail::kFactoryPresets)
    {
        const auto payload =
            VrelStateSerializer::makePayload(detail::makeFactoryPresetParameters(preset), preset.name);
        char name[32];
        std::snprintf(name, sizeof name, "preset_%02u.xml", static_cast<unsigned>(preset.number));
        written = writeFile(directory / name, VrelStateSerializer::serialize(payload)) && written;
    }
    // Written last: the build takes this file as the sign that the corpus is complete.
    written = writeFile(directory / "default.xml",
                        VrelStateSerializer::serialize(VrelStateSerializer::makeDefaultPayload()))
              && written;
    if (!written)
    {
        std::fprintf(stderr, "could not write the seed corpus to %s\n", directory.c_str());
        return 1;
    }
    return 0;
}
