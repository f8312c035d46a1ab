// What the specials reach: the blast's neighbours and the cells it spares, the line clears, the 7x7 area at
// the board's edges, and which swapped pairs make a combination.
#include <gtest/gtest.h>

#include <algorithm>

#include "level/blastrules.hpp"
#include "tests/level/boardtext.hpp"

namespace wf {
namespace {

TEST(Blast, NeighboursOnTheBoardInBlastOrder) {
    const BoardGrid g;  // 9 by 11
    const std::vector<BlastTarget> middle = blastneighbours(g, 50);
    const std::vector<BlastTarget> expect = {{39, "popw"}, {40, "nw"}, {38, "sw"},   {61, "pope"},
                                             {62, "ne"},   {60, "se"}, {51, "popn"}, {49, "pops"}};
    EXPECT_EQ(middle, expect);
    // The bottom-left corner has three neighbours, the top-right one three.
    EXPECT_EQ(blastneighbours(g, 1), (std::vector<BlastTarget>{{12, "pope"}, {13, "ne"}, {2, "popn"}}));
    EXPECT_EQ(blastneighbours(g, 99), (std::vector<BlastTarget>{{88, "popw"}, {87, "sw"}, {98, "pops"}}));
}

TEST(Blast, WhatBlastsAndLineClearsSpare) {
    const BoardCells board = test::parseBoard(R"(
        a . * B K C P N S o
    )");
    struct Case {
        int cell;
        bool blast, line;
    };
    const Case cases[] = {{1, true, true},   {2, false, false}, {3, false, false}, {4, false, false},
                          {5, false, false}, {6, true, false},  {7, true, false},  {8, true, true},
                          {9, false, false}, {10, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(canblast(board[c.cell], board[c.cell].ctypeid), c.blast);
        EXPECT_EQ(canclearline(board[c.cell], board[c.cell].ctypeid), c.line);
    }
    EXPECT_FALSE(canblast(board[1], kinds::dracula));
    BoardCell spent = board[1];
    spent.special = specials::wrapperblasted;
    EXPECT_FALSE(canblast(spent, 'a'));
}

TEST(Blast, LinesAndTheAreaStayOnTheBoard) {
    const BoardGrid g;
    EXPECT_EQ(rowcells(g, 22), (std::vector<int>{11, 22, 33, 44, 55, 66, 77, 88, 99}));  // the top row
    EXPECT_EQ(columncells(g, 13), (std::vector<int>{22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12}));

    // Column 1: the area covers columns 1 to 4, rows 3 to 9 around row 6.
    const std::vector<int> left = getarea(g, 6);
    EXPECT_EQ(left.size(), 28u);
    for (int cell : left) {
        EXPECT_LE(g.columnOf(cell), 4);
        EXPECT_GE(g.rowOf(cell), 3);
        EXPECT_LE(g.rowOf(cell), 9);
    }
    EXPECT_EQ(left.front(), 6);
    // The top row of column 7: four rows of columns 4 to 9.
    const std::vector<int> top = getarea(g, g.cellAt(7, 11));
    EXPECT_EQ(top.size(), 24u);
    for (int cell : top) {
        EXPECT_TRUE(g.onBoard(cell));
        EXPECT_GE(g.rowOf(cell), 8);
        EXPECT_GE(g.columnOf(cell), 4);
    }
    EXPECT_NE(std::find(top.begin(), top.end(), g.cellAt(9, 8)), top.end());
    // A full area in the middle has no cell twice.
    std::vector<int> middle = getarea(g, 50);
    std::sort(middle.begin(), middle.end());
    EXPECT_EQ(std::adjacent_find(middle.begin(), middle.end()), middle.end());
    EXPECT_EQ(middle.size(), 49u);
}

TEST(Combos, WhichPairsCombine) {
    struct Case {
        char s, t;
        Combo expect;
    };
    using namespace specials;
    const Case cases[] = {
        {linecandy, linecandy, Combo::lines},
        {wrappercandy, linecandy, Combo::crossing},
        {boneframe, wrappercandy, Combo::crossing},
        {dracula, chargedpiece, Combo::crossing},
        {boneframe, boneframe, Combo::none},
        {chargedpiece, chargedpiece, Combo::none},
        {wrappercandy, wrappercandy, Combo::area},
        {dracula, dracula, Combo::board},
        {linecandy, dracula, Combo::kindlines},
        {dracula, wrappercandy, Combo::kindwraps},
        {dracula, none, Combo::kind},
        {wrapperblasted, dracula, Combo::kind},
        {wrapperblasted, linecandy, Combo::none},
        {none, none, Combo::none},
        {linecandy, none, Combo::none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.s ? c.s : '_') + std::string(1, c.t ? c.t : '_'));
        BoardCell s, t;
        s.special = c.s;
        t.special = c.t;
        EXPECT_EQ(combokind(s, t), c.expect);
        EXPECT_EQ(combokind(t, s), c.expect);
    }
    // A Dracula swapped with a cat, a flask or an orb makes nothing.
    BoardCell d, other;
    d.special = dracula;
    for (auto mark : {&BoardCell::eng, &BoardCell::ismystery, &BoardCell::isorb, &BoardCell::iskeyhole}) {
        BoardCell o = other;
        o.*mark = '1';
        EXPECT_EQ(combokind(d, o), Combo::none);
    }
}

}  // namespace
}  // namespace wf
