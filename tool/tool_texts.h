// The texts of the tool's boxes.
#pragma once

// Narrow Japanese literals, inline so that several sources can include them without duplicate
// definitions; their bytes follow the compiler's execution character set.
inline constexpr const char* kToolCaption = "(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ";
inline constexpr const char* kNoFileText = "(∩ ﾟдﾟ)ファイル無いよ";
inline constexpr const char* kChecksumText = "ランキングデータのチェックサムが一致しません";
inline constexpr const char* kScoreTooLowText = "ハイスコアが低すぎます";
inline constexpr const char* kEmptyNameText = "名前を入力してくださいまし";
inline constexpr const char* kEmptyNameCaption = "￣,_√)";
// States that sending is done before asking whether to quit, so it fits only after a successful
// send.
inline constexpr const char* kQuitQuestionText = "送信しました。このプログラムを終了しますか？";
inline constexpr const char* kNoDialogText = "ダイアログを表示できません";
