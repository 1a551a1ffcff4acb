/*
 * Maps a core result code to an exported code by a linear search of a fixed table. Several core
 * codes can share one exported code, and a code that is not listed, such as 12, gives
 * VKOBI_ERR_FAILED.
 */
#include "linkdial/api/result.h"

#include "linkdial/api/linkdial.h"

int TranslateCoreResult(int coreResult) {
    struct Row {
        int core, exported;
    };
    static const Row table[] = {{0, 0},   {1, 2},   {2, 6},   {3, 9},   {4, 5},   {5, 9},   {6, 10},
                                {7, 11},  {8, 12},  {9, 13},  {10, 14}, {11, 15}, {13, 18}, {14, 19},
                                {15, 20}, {16, 20}, {17, 20}, {18, 8},  {21, 8},  {22, 16}, {23, 17},
                                {25, 22}, {28, 24}, {29, 25}, {31, 28}, {32, 29}};
    for (const Row& row : table)
        if (row.core == coreResult)
            return row.exported;
    return VKOBI_ERR_FAILED;
}
