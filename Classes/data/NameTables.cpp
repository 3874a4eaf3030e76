/*
 * Stores the built-in names as two constant arrays of fixed-size cells and turns a language code
 * and an index into a pointer to one cell. Nothing is copied or allocated: the arrays last as long
 * as the program, so a returned pointer stays valid and its holder must not free it. A name's use
 * depends on its position, so the order of the entries matters as much as their text. The header's
 * extern declarations have to come first, because a const array in a namespace would otherwise be
 * private to this source file.
 */
#include "data/NameTables.h"

#include "engine/core/Assert.h"

namespace names {

// Six names to a row, so row r, column c (both from 0) is cell 6 * r + c: the rival range ends
// with the second name of the row that begins with 小雨 (6 * 33 + 1 = 199). Inserting or removing a
// name shifts the cells after it, across that border too. One name too many does not compile, but
// one too few does, leaving a last cell of zeros that reads as an empty name. These characters
// take three bytes each in UTF-8, so nine fit with the terminating zero (27 + 1).
const char kChinese[kChineseCount][kCellBytes] = {
    "北风猫咪",       "南山蘑菇",       "呆萌狐狸",   "芒果熊猫",       "月光鹦鹉",       "懒懒熊猫",
    "北风汤圆",       "红豆西瓜",       "呆萌骑士",   "酷酷团子",       "晴天狐狸",       "红豆海豚",
    "可乐西瓜",       "南山白鲸",       "阿飞",       "橘猫警长",       "橘子猫咪",       "南山汤圆",
    "蓝色汤圆",       "晴天海豚",       "甜甜熊猫",   "飞翔西瓜",       "呆萌猫咪",       "勇敢海豚",
    "北风松鼠",       "薄荷白鲸",       "北风兔子",   "孤独猫咪",       "深夜海豚",       "深夜骑士",
    "柠檬狐狸",       "甜甜团子",       "可乐饼干",   "懒懒少年",       "薄荷蘑菇",       "孤独松鼠",
    "晴天西瓜",       "橘子饼干",       "勇敢汤圆",   "今天也要加油呀", "柠檬西瓜",       "快乐企鹅",
    "雨天的蜗牛",     "安静熊猫",       "北风西瓜",   "南山兔子",       "快乐骑士",       "柠檬熊猫",
    "懒懒海豚",       "可乐少年",       "星河旅人",   "芒果团子",       "勇敢兔子",       "蓝色兔子",
    "快乐猫咪",       "柠檬海豚",       "酷酷小鱼",   "北风小鱼",       "孤独西瓜",       "橘子骑士",
    "小城故事",       "可乐小鱼",       "红豆汤圆",   "清晨西瓜",       "芒果松鼠",       "快乐团子",
    "小满",           "孤独刺猬",       "星河白鲸",   "柠檬刺猬",       "紫色狐狸",       "飞翔猫咪",
    "芒果汤圆",       "打工人阿强",     "薄荷饼干",   "孤独团子",       "青柠小鱼",       "蓝色熊猫",
    "星河布丁",       "勇敢白鲸",       "大毛",       "隔壁的老李",     "酷酷松鼠",       "乐乐",
    "豆豆",           "南山企鹅",       "晴天旅人",   "青柠汤圆",       "无敌小旋风",     "甜甜西瓜",
    "快乐小鱼",       "微笑兔子",       "红豆骑士",   "酷酷熊猫",       "孤独汤圆",       "晴天少年",
    "芒果鹦鹉",       "紫色企鹅",       "呆萌松鼠",   "快乐海豚",       "微笑熊猫",       "阿杰",
    "飞翔海豚",       "星河西瓜",       "清晨汤圆",   "紫色鹦鹉",       "甜甜松鼠",       "孤独小鱼",
    "一路向北",       "红豆熊猫",       "北风企鹅",   "橘子西瓜",       "星河松鼠",       "快乐松鼠",
    "安静饼干",       "阿福",           "飞翔鹦鹉",   "甜甜狐狸",       "快乐饼干",       "晴天兔子",
    "夜空中最亮的星", "可乐熊猫",       "奶茶松鼠",   "阿明",           "橘子布丁",       "甜甜小鱼",
    "深夜西瓜",       "孤独白鲸",       "二狗",       "清晨骑士",       "紫色猫咪",       "爱吃辣条的龙",
    "不想上班的猫",   "深夜鹦鹉",       "懒懒饼干",   "草莓味的云",     "深夜白鲸",       "老王",
    "橘子小鱼",       "薄荷松鼠",       "满天星星",   "紫色熊猫",       "快乐蘑菇",       "懒懒兔子",
    "酷酷海豚",       "懒懒鹦鹉",       "星河狐狸",   "摸鱼达人",       "南山刺猬",       "安静松鼠",
    "红豆狐狸",       "阿宝",           "月光少年",   "山顶的风",       "安静鹦鹉",       "深夜熊猫",
    "微笑饼干",       "北风布丁",       "芒果兔子",   "甜甜汤圆",       "呆萌西瓜",       "睡不醒的考拉",
    "可乐猫咪",       "月光蘑菇",       "温柔的晚风", "青柠海豚",       "小七",           "追风少年",
    "奶茶狐狸",       "芒果饼干",       "青柠蘑菇",   "糖糖",           "蓝色布丁",       "安静骑士",
    "紫色刺猬",       "快乐旅人",       "勇敢企鹅",   "飞翔骑士",       "青柠西瓜",       "清晨企鹅",
    "飞翔刺猬",       "安静白鲸",       "月光狐狸",   "月光西瓜",       "石头",           "星河刺猬",
    "奶茶企鹅",       "酷酷白鲸",       "薄荷汤圆",   "红豆鹦鹉",       "孤独旅人",       "星河小鱼",
    "月光松鼠",       "橘子团子",       "懒懒汤圆",   "酷酷企鹅",       "呆萌汤圆",       "酷酷少年",
    "小雨",           "懒懒猫咪",       "微笑蘑菇",   "蓝色少年",       "风一样的男子",   "雨后西瓜",
    "安静汤圆",       "吃不胖的小仙女", "薄荷狐狸",   "会飞的小鱼",     "一只努力的蜗牛", "快乐汤圆",
    "奶茶旅人",       "南山小鱼",       "微笑骑士",   "南山海豚",       "快乐刺猬",       "北风蘑菇",
    "可乐汤圆",       "孤独蘑菇",       "南山旅人",   "安静西瓜",       "红豆旅人",       "深夜蘑菇",
    "甜甜旅人",       "海边的贝壳",     "不吃香菜",   "雨后蘑菇",       "薄荷企鹅",       "月光熊猫",
    "勇敢小鱼",       "月光饼干",       "孤独企鹅",   "咸鱼翻身",       "柠檬汤圆",       "深夜汤圆",
    "酷酷饼干",
};

// Seven names to a row: cell 200 is the fifth name of the row that begins with Maria (7 * 28 + 4),
// and the spare cells 235 to 239 run from Eli to Pamela. The eleven letters of Bartholomew and
// their zero use 12 of the 28 bytes. A text entered twice would sit in two cells, so a comparison
// by pointer would take them for different names.
const char kEnglish[kEnglishCount][kCellBytes] = {
    "Beatrice", "Ava",        "Jake",     "Craig",     "Tara",       "Jonah",       "Ella",
    "Lisa",     "Glen",       "Nathan",   "Freddie",   "June",       "Harry",       "Edgar",
    "Daniel",   "Dean",       "Joyce",    "Derek",     "Holly",      "Ben",         "Dennis",
    "Sylvia",   "Chris",      "Darren",   "Alan",      "Nancy",      "Jeffrey",     "Aidan",
    "Isaac",    "Julia",      "Aaron",    "Oscar",     "Sean",       "Ivan",        "Gavin",
    "Eleanor",  "Lauren",     "Ellen",    "Noah",      "Joan",       "Evangeline",  "Eileen",
    "Mabel",    "Isabel",     "Harper",   "Cameron",   "Edith",      "Brooke",      "Andrew",
    "Eliza",    "Scott",      "Adam",     "Patrick",   "Margaret",   "Ferdinand",   "Ivy",
    "Steven",   "Harold",     "Amber",    "Keith",     "Chloe",      "Anna",        "Alison",
    "Harriet",  "Jack",       "Elaine",   "Jason",     "Alex",       "Joshua",      "Naomi",
    "John",     "Casey",      "Megan",    "Florence",  "Jordan",     "Colin",       "James",
    "Eric",     "Charlie",    "Frank",    "Karen",     "Maximilian", "Clara",       "Adrian",
    "Lily",     "Angela",     "Ian",      "Sally",     "Paul",       "Donna",       "Amelia",
    "Bella",    "Wilhelmina", "Susan",    "Samuel",    "Helen",      "Bartholomew", "Connor",
    "Joel",     "Cecilia",    "Luke",     "Sebastian", "Julian",     "Audrey",      "Elliot",
    "Rachel",   "David",      "Jacob",    "Diana",     "Monica",     "Nora",        "Catherine",
    "Jane",     "Mason",      "Jessica",  "Liam",      "Charles",    "Justin",      "Arthur",
    "Oliver",   "Iris",       "Miles",    "Linda",     "Felix",      "George",      "Lewis",
    "Ralph",    "Molly",      "Penny",    "Kate",      "Alice",      "Logan",       "Marcus",
    "Daisy",    "Michael",    "Blake",    "Brian",     "Carlos",     "Kyle",        "Emily",
    "Albert",   "Elijah",     "Bernard",  "Jasper",    "Gwendolyn",  "Erin",        "Dominic",
    "Philip",   "Amy",        "Brenda",   "Edward",    "Ethan",      "Robert",      "Deborah",
    "Caleb",    "Fiona",      "Penelope", "Gerald",    "Rose",       "Christopher", "Anthony",
    "Abby",     "Annie",      "Dora",     "Jasmine",   "Leon",       "Ashley",      "Martin",
    "Olivia",   "Louis",      "Benjamin", "Rosalind",  "Jenny",      "Sarah",       "Bonnie",
    "Maddie",   "Andrea",     "Matthew",  "Jade",      "Kevin",      "Maggie",      "Lucas",
    "Neil",     "Carter",     "Rebecca",  "Jeremy",    "Austin",     "Sandra",      "Beth",
    "Paige",    "Jenna",      "Gabriel",  "Stella",    "Riley",      "Hugo",        "Robin",
    "Maria",    "Claire",     "Heather",  "Russell",   "Henry",      "Maya",        "Dylan",
    "Grace",    "Ryan",       "Hannah",   "Owen",      "Archie",     "Graham",      "Emma",
    "Melissa",  "Eva",        "Phoebe",   "Carla",     "Gina",       "Nicole",      "Leah",
    "Georgia",  "Caroline",   "Laura",    "Ruby",      "Ruth",       "Barbara",     "Lucy",
    "Evan",     "Leo",        "Judith",   "Hazel",     "Brandon",    "Grant",       "Mia",
    "Joseph",   "Carl",       "Sophia",   "Peter",     "Eli",        "Bruce",       "Irene",
    "Lydia",    "Pamela",
};

// Indexing a row gives the address of its first character, 28 * i bytes into the table, so equal
// arguments give the same pointer on every call.
const char* cell(int language, size_t i) {
    // Only the value 1 selects the Chinese table; 0, 2 or a negative code falls through to the
    // English one, so an unknown language is not an error.
    if (language == 1) {
        // The bound belongs to this table: index 237 fails here, though the English table has a
        // name there. As i is unsigned, a negative number passed in becomes a huge one and fails
        // too.
        ENG_ASSERT(i < kChineseCount, "no such cell in the Chinese name table");
        return kChinese[i];
    }
    ENG_ASSERT(i < kEnglishCount, "no such cell in the English name table");
    return kEnglish[i];
}

}  // namespace names
