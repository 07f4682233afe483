#include "plugin/vst3/Vst3OutputParameterReports.h"

#include <bit>
#include <thread>

namespace tarvesh::dunmeresaucebuscomp
{
void Vst3OutputParameterReports::attach(juce::AudioProcessorListener& controller) noexcept
{
    target.store(&controller);
}

void Vst3OutputParameterReports::detach() noexcept
{
    // Either a block sees no target, or this sees it reporting and waits for it to finish.
    target.store(nullptr);
    while (blocksReporting.load() != 0)
        std::this_thread::yield();
}

void Vst3OutputParameterReports::request(int index) noexcept
{
    if (index < 0 || index >= kCapacity)
        return;
    const auto bit = static_cast<unsigned>(index);
    requested[bit / kWordBits].fetch_or(std::uint64_t{ 1 } << (bit % kWordBits));
    anyRequested.store(true);
}

void Vst3OutputParameterReports::flush(juce::AudioProcessor& processor) noexcept
{
    if (!anyRequested.load())
        return;
    // On the message thread the framework would report the values as edits from inside process.
    if (juce::MessageManager::existsAndIsCurrentThread())
        return;

    blocksReporting.fetch_add(1);
    if (auto* controller = target.load())
    {
        anyRequested.store(false);
        const auto& parameters = processor.getParameters();
        for (std::size_t word = 0; word < requested.size(); ++word)
        {
            for (auto bits = requested[word].exchange(0); bits != 0; bits &= bits - 1)
            {
                const int index = static_cast<int>(word) * kWordBits + std::countr_zero(bits);
                if (index < parameters.size())
                    controller->audioProcessorParameterChanged(&processor, index, parameters[index]->getValue());
            }
        }
    }
    blocksReporting.fetch_sub(1);
}
} // namespace tarvesh::dunmeresaucebuscomp
