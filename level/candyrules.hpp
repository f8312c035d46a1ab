// The candy factory's kind draw and its spawn exclusions: a candy drawn under the rule never completes a run
// of three through its cell. Each test looks at two neighbouring cells and names their kind when they are
// equal; which tests can act depends on the cell's flags, so while a fresh board is first filled (before the
// swipe flags exist) only the two cells below and the two to the left are seen.
#pragma once

#include "level/boardmodel.hpp"

namespace wf {

class Random;

// Each returns the kind two neighbours share, or '\0' when the test's flags fail or the two differ.
char excludebelow(const BoardCells& board, int cell);
char excludeabove(const BoardCells& board, int cell);
char excludeupdown(const BoardCells& board, int cell);
char excludeleft(const BoardCells& board, int cell);
char excluderight(const BoardCells& board, int cell);
char excludeleftright(const BoardCells& board, int cell);

// Draws a kind for `cell` when it has none, writes it into the cell's `ctypeid` and returns it; a cell that
// already has a kind keeps it and draws nothing. With `ignorerule` the first draw is taken, otherwise kinds
// are drawn until one is named by none of the six tests.
char drawkind(BoardCells& board, int cell, Random& random, bool ignorerule);

// Fills every cell in cell order as the level start builds a board: a plain candy under the rule, before any
// hole, obstacle or swipe flag exists.
void fillfreshboard(BoardCells& board, Random& random);

// The first run of three equal candy kinds in a column or a row, as its lowest or leftmost cell; 0 when none.
int firstrunofthree(const BoardCells& board);

}  // namespace wf
