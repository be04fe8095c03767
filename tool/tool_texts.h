// The texts of the tool's boxes.
#pragma once

// Holds the fixed wording shared by the start-up checks, the submission and the dialog. The
// constants are inline, so several source files can include them without clashing definitions.
inline constexpr const char* kToolCaption = "(∩ ﾟдﾟ)ｱﾗﾔﾀﾞ";
inline constexpr const char* kNoFileText = "(∩ ﾟдﾟ)ファイル無いよ";
inline constexpr const char* kChecksumText = "ランキングデータのチェックサムが一致しません";
inline constexpr const char* kScoreTooLowText = "ハイスコアが低すぎます";
inline constexpr const char* kEmptyNameText = "名前を入力してくださいまし";
inline constexpr const char* kEmptyNameCaption = "￣,_√)";
inline constexpr const char* kQuitQuestionText = "送信しました。このプログラムを終了しますか？";
inline constexpr const char* kNoDialogText = "ダイアログを表示できません";
inline constexpr const char* kFirstPlayNote =
    "ランキングへの送信は、\n最初のプレイの後にできます。";
// endWithNameNotSaved puts the path of config.ini and the reason on a second line.
inline constexpr const char* kNameNotSavedText = "名前を config.ini に保存できませんでした。";
// Used as the heading for nameRefusalText.
inline constexpr const char* kNameRefusedText = "この名前はランキングに送信できません。";
inline constexpr const char* kNameRegisteredButRefusedText =
    "名前を登録しました。ただし、この名前はランキングに送信できません。";
inline constexpr const char* kChangeNameText = "config.ini の [CONFIG] の NAME を書き換えてください。";
