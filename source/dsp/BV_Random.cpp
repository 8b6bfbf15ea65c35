/*
 * Seeds the generator from the system's entropy source when no seed is given.
 */
#include "BV_Random.h"

#include <random>

namespace brevane
{

BV_Random::BV_Random()
{
    std::random_device entropy;
    seed = ((std::int64_t) entropy() << 32) ^ (std::int64_t) entropy();
}

} // namespace brevane
