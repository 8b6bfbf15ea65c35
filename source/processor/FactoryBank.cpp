/*
 * Builds the factory preset list from the embedded resources. Each resource whose file name ends
 * in ".bvp" becomes a Program named after the file without that extension, holding its bytes as
 * UTF-8 text. The list is sorted by name.
 */
#include "FactoryBank.h"

#include "VessmorFactoryBank.h"

#include <algorithm>

namespace brevane::factory
{
const std::vector<Program>& programs()
{
    // A function-local static, so the list is built on the first call only, and C++ makes that
    // first initialisation thread-safe.
    static const std::vector<Program> bank = []
    {
        std::vector<Program> result;
        for (int i = 0; i < VessmorFactoryBank::namedResourceListSize; ++i)
        {
            const auto* resource = VessmorFactoryBank::namedResourceList[i];
            const juce::String fileName (VessmorFactoryBank::getNamedResourceOriginalFilename (resource));
            int size = 0;
            const auto* data = VessmorFactoryBank::getNamedResource (resource, size);
            if (data != nullptr && fileName.endsWithIgnoreCase (".bvp"))
                result.push_back ({ fileName.dropLastCharacters (4), juce::String::fromUTF8 (data, size) });
        }
        std::sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.name < b.name; });
        return result;
    }();
    return bank;
}
} // namespace brevane::factory
