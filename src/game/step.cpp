// Step resolution: the cell under the new head decides between an advance,
// a meal that grows the snake and scores, and a crash that ends the game.
#include "game/step.h"

#include "game/scores.h"
#include "game/view.h"
#include "platform/numtext.h"

bool StepSnake(SnakeNode* head, SnakeNode*& tail, Board& board, uint16_t& score) {
    CellCode& cell = board.at(head->X, head->Y);
    switch (cell) {
        case CellCode::Empty:
            // The head's cell is taken before the tail's is given up.
            cell = CellCode::Snake;
            board.at(tail->X, tail->Y) = CellCode::Empty;
            DropTail(tail);
            return false;
        case CellCode::Wall:
        case CellCode::Snake:
            // The head's cell is tested while the tail still holds its own,
            // so running into the cell the tail is leaving is a crash too.
            GameOver(score);
            return true;
        case CellCode::Food:
            cell = CellCode::Snake;
            PlaceFood(board);
            score = static_cast<uint16_t>(score + kScoreStep);
            DrawStatusValue(StatusValue::Score, IntToText(score));
            return false;
    }
    return false;
}
