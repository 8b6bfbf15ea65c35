/*
 * Keeps the data-sheet table of twelve bucket-brigade chips, built once on first use and handed
 * out by reference, and picks the one the engine uses by its fixed position in that table.
 */
#include "BV_ChipModel.h"

namespace brevane
{

const std::array<BV_ChipModel, numChipModels>& chipModels()
{
    // Function-local static, built on the first call and shared by every caller; each row follows
    // the struct's field order: name, stages, minimum and maximum delay in ms, dynamic range in
    // dB, THD in percent, cutoff in Hz.
    static const std::array<BV_ChipModel, numChipModels> models { {
        { "MN3002",        512,  0.32f,  25.6f,   70.0f, 0.4f, 12000.0f },
        { "MN3002_CE1",    512,  0.32f,  25.6f,   80.0f, 0.4f, 12000.0f },
        { "MN3005",        4096, 20.8f,  208.42f, 75.0f, 1.0f, 10000.0f },
        { "MN3005_EH7810", 4096, 17.4f,  310.5f,  75.0f, 1.0f, 10000.0f },
        { "MN3007",        1024, 5.12f,  51.2f,   80.0f, 0.5f, 12000.0f },
        { "MN3009",        256,  0.64f,  12.8f,   88.0f, 0.3f, 14000.0f },
        { "RD5106A",       256,  0.17f,  170.0f,  70.0f, 1.5f, 10000.0f },
        { "RD5108A",       1024, 2.048f, 4096.0f, 60.0f, 1.1f, 10000.0f },
        { "SAD512",        512,  0.17f,  170.0f,  70.0f, 1.5f, 10000.0f },
        { "SAD1204",       1024, 0.34f,  340.0f,  70.0f, 1.5f, 10000.0f },
        { "TDA1097",       1536, 7.68f,  153.6f,  77.0f, 1.5f, 25000.0f },
        { "TDA1097_VRS",   1536, 7.68f,  153.6f,  70.0f, 1.5f, 25000.0f },
    } };

    return models;
}

const BV_ChipModel& activeChipModel()
{
    // Index 4 is the MN3007 row, so reordering the table changes the chip returned here.
    return chipModels()[4];
}

} // namespace brevane
