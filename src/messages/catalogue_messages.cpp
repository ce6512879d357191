// Built-in message table: the Chinese texts the program shows until a language file
// replaces them. One row per key, in table order; a row's position is its key's number.
#include "messages/message_catalogue.h"

namespace tw {

// Expands to two initializers: the key itself and, through the # operator, the key's own spelling
// as a string literal, so a row's number and its name come from one token and cannot disagree.
// TW_KEY(logFilesFound), for instance, yields logFilesFound, "logFilesFound". A name that is no
// declared key fails to compile at the first of the two. Following the column legend, a style of
// 0x31 splits into buttons 0x01 and icon class 3 (0x30 >> 4). The macro is undefined after the
// table, so no later code in this file sees it.
#define TW_KEY(key) key, #key

// Columns: key, style (buttons | icon class << 4), own icon, box mode, log mode, text.
constexpr std::array<TBuiltInMsg, kMessageCount> kBuiltInMessages = {{
    {TW_KEY(msgDirNotFound), 0x10, 0, 2, 0, "目录 \"%s\" 不存在."},
    {TW_KEY(askDirNotFound), 0x31, 0, 2, 0, "目录 \"%s\" 不存在.\r\n从列表删除并继续吗?"},
    {TW_KEY(msgCatNotFound), 0x10, 0, 2, 0, "分类或者压缩文件 \"%s\" 不存在."},
    {TW_KEY(askCatNotFound), 0x31, 0, 2, 0, "分类或者压缩文件 \"%s\" 不存在.\r\n从列表删除并继续吗?"},
    {TW_KEY(msgAlreadyInList), 0x10, 0, 2, 0, "\"%s\" 在某个列表中已经存在.\r\n可以在列表之间拖拽它."},
    {TW_KEY(msgDuplicateFolder), 0x10, 0, 2, 0, "\"%s\" 在所有列表中包含两次.\r\n必须设置其中一个为不激活状态或选择排除或删除."},
    {TW_KEY(msgDuplicateFolderSameList), 0x10, 0, 2, 0, "\"%s\" 在某个列表中包含两次.\r\n必须设置其中一个为不激活状态或选择排除或删除."},
    {TW_KEY(msgFolderIsSubdirOfAnother), 0x10, 0, 2, 0, "文件夹 (\"%s\") 是列表中将递归扫描的文件夹 \"%s\" 的子目录. 所以第一个文件夹将被扫描两次. 要解决这个冲突, 可以删除其中一个文件夹, 或设置其中一个状态为不激活, 或者设置第二个文件夹 (条目 %d) 的状态为简单."},
    {TW_KEY(msgNewFolderIsSubdirOfExisting), 0x10, 0, 2, 0, "选择的文件夹 (\"%s\") 是列表中将递归扫描的文件夹 \"%s\" 的子目录. 所以这个新文件夹将被扫描两次."},
    {TW_KEY(msgExistingFolderIsSubdirOfNew), 0x10, 0, 2, 0, "列表中的一个文件夹 (\"%s\") 是你选择的文件夹 (\"%s\") 的子目录. 可以移除它或者将不能递归扫描新添加文件夹."},
    {TW_KEY(msgDuplicateCatfile), 0x10, 0, 2, 0, "\"%s\" 两次包含在列表中. 你必须设置其中一个为不激活或者删除其中一个."},
    {TW_KEY(msgOnlyDropResultLists), 0x10, 0, 2, 0, "只有 Twinsift 结果列表文件 (.twr) 才可以拖放到这里."},
    {TW_KEY(askAddMask), 0x24, 0, 0, 0, "输入了一个掩码 (\"%s\") 但是没有添加到列表. 要现在添加吗?"},
    {TW_KEY(askCorrectMask), 0x23, 0, 0, 0, "输入了一个掩码 \"%0:s\". 这个掩码只匹配文件完全符合这个名字, \r\n但 \"*%0:s\" 也匹配 \"foo%0:s\", \"bar%0:s\" 等等.\r\n是否需要添加 \"*%0:s\" 替换掉 \"%0:s\" ?"},  // second mask without the star: the bare mask is what gets replaced
    {TW_KEY(msgInvalidMask), 0x10, 0, 2, 0, "\"%s\" 是不合法的掩码. 查看帮助获得更多关于掩码的语法信息."},
    {TW_KEY(msgInvalidNumber), 0x10, 0, 2, 0, "输入不合法. 请输入一个正数."},
    {TW_KEY(msgInvalidNumberEnterBetween), 0x10, 0, 2, 0, "输入不合法. 请输入一个在 %d 和 %d 之间的正数."},
    {TW_KEY(msgNumberOutOfRange), 0x41, 0, 0, 0, "输入 (%d) 超出范围. 下一个可能的值 (%d) 将被使用."},
    {TW_KEY(askSwapRangeValues), 0x41, 0, 0, 0, "区间下边界 \"%s\" 大于上边界 \"%s\".\r\n两个值将被交换以纠正这个错误."},
    {TW_KEY(msgNoDatePartsChecked), 0x10, 0, 2, 0, "必须保证至少日期的一部分被用来比较."},
    {TW_KEY(askNoFolderSelected), 0x24, 0, 2, 0, "请先选择一个文件夹. 上边的列表里必须至少有一个不激活或者从扫描中排除的目录.\r\n要立刻添加一个目录吗?"},
    {TW_KEY(msgCatFileNoChecksums), 0x10, 0, 2, 0, "已经选择了一个内容比较, 但是分类文件 \"%s\" 不包含校验值信息.\r\n请移除这个文件或者禁用内容比较."},
    {TW_KEY(msgCatFileRestrictions), 0x10, 0, 2, 0, "扫描分类文件时, 字节比较或者部分内容比较是不可能的.\r\n请改变内容比较选项, 禁用它或者移除分类文件."},
    {TW_KEY(msgZipFileRestrictions), 0x10, 0, 2, 0, "扫描 zip 文件时, 唯一可能的内容比较是 CRC32 完整比较.\r\n请改变内容比较选项或者移除列表中所有 zip 文件并\r\n去掉'扫描 *.zip 压缩包'的勾选."},
    {TW_KEY(msgFileNotScanned), 0x31, 0, 2, 0, "\"%s\" 打不开可能有错.\r\n将不会被扫描."},
    {TW_KEY(msgFileNotScannedReason), 0x31, 0, 2, 0, "\"%s\" 将不会被扫描;\r\n\"%s\"."},
    {TW_KEY(msgFileTypeNotSupported), 0x10, 0, 2, 0, "%s ,这个版本的 Twinsift Pro 都不支持这些文件."},
    {TW_KEY(askNoCriterionSelected), 0x24, 203, 0, 0, "注意: 扫描重复文件必须至少选择一个比较标准, 比如 大小和内容.\r\n不带任何比较标准的少将创建所有文件的列表而不只是重复文件.\r\n继续吗?"},
    {TW_KEY(askUseExactSizeComp), 0x41, 0, 0, 0, "因为选择了一个完整内容的比较,\r\n所以大小完全匹配的比较也被使用."},
    {TW_KEY(logStartScan), 0x40, 0, 1, 2, "开始扫描 (于 %s)"},
    {TW_KEY(logCanceledByUser), 0x40, 0, 1, 2, "当前操作被用户中止"},
    {TW_KEY(logCreatingFileList), 0x40, 0, 1, 2, "正在创建文件列表..."},
    {TW_KEY(logFilesFound), 0x40, 0, 1, 2, "已找到 %.0n 文件进行比较 (%.0n '新鲜', %.0n '库存')."},
    {TW_KEY(msgOnlyOneFileFound), 0x30, 0, 0, 2, "只找到一个文件, 没有可以比较的文件.\r\n查找重复操作没有进行."},
    {TW_KEY(msgNoFilesFound), 0x30, 0, 0, 2, "没有找到 '新鲜' 文件, 可能应该检查文件掩码.\r\n查找重复操作没有进行."},
    {TW_KEY(logFindDoubles), 0x40, 0, 1, 2, "正在查找重复文件..."},
    {TW_KEY(logIOErrorOnBrowse), 0x30, 0, 1, 2, "I/O-错误 %d; 不能列出目录 \"%s\" (目录没有被扫描)"},
    {TW_KEY(logIOErrorOnOpen), 0x30, 0, 1, 2, "I/O-错误 %d; 不能打开 \"%s\" (文件没有被扫描)"},
    {TW_KEY(logIOErrorOnRead), 0x30, 0, 1, 2, "I/O-错误 %d; 不能读取 \"%s\" (文件没有被扫描)"},
    {TW_KEY(logUnhandledException), 0x10, 0, 1, 2, "发生了一个未处理的异常: %s"},
    {TW_KEY(logPleaseMailLog), 0x30, 0, 1, 2, "请将日志文件发邮件到 bugs@quillmoor.example!"},  // the address is ours
    {TW_KEY(logScanFinished), 0x40, 0, 1, 2, "扫描完成, 搜索消耗 %s."},
    {TW_KEY(logDupesFound), 0x40, 0, 1, 2, "已找到 %.0n 重复文件, %.0n 个集合."},
    {TW_KEY(logNoDupesFound), 0x40, 0, 1, 2, "没有找到重复文件."},
    {TW_KEY(msgNoFilesSelected), 0x30, 0, 0, 0, "没有选择任何文件. 必须先选择要勾选的文件."},
    {TW_KEY(msgInvalidDate), 0x10, 0, 0, 0, "日期转换失败. 请以本地日期格式输入 \n\r(比如 \"%s\") 或者 以 ISO 8601格式 (比如 \"2004-03-18 21:39:42\")."},
    {TW_KEY(msgInvalidFileDate), 0x10, 0, 0, 0, "请输入 1601-01-01 到 30827-12-31 范围内的日期."},
    {TW_KEY(askRenameForgotExtension), 0x23, 0, 2, 0, "你可能忘记了原始的文件后缀 (%s).\r\n文件不带后缀可能不能被正确查看.\r\n要添加原始后缀吗?"},
    {TW_KEY(msgRenameFailedAccess), 0x10, 0, 0, 0, "重命名文件失败 - 访问被拒绝.\r\n可能媒体是写保护的?"},
    {TW_KEY(msgRenameFailedInUse), 0x10, 0, 0, 0, "重命名文件失败 - 文件正在使用."},
    {TW_KEY(msgRenameFailedInvalid), 0x10, 0, 0, 0, "重命名文件失败 - 文件名包含\r\n非法字符, 比如 \\ / : * ? \" < > |"},
    {TW_KEY(msgRenameFailedExists), 0x10, 0, 0, 0, "重命名文件失败 - 存在同名文件."},
    {TW_KEY(msgRenameFailedSys), 0x10, 0, 0, 0, "重命名文件失败 - Windows 错误信息:\r\n%d: \"%s\""},
    {TW_KEY(askAllFilesOfPairChecked2Delete), 0x34, 201, 0, 0, "在某些情况下 (比如 集合 %d) 你选择了集合中的全部文件. 意味着,\r\n如果继续操作, 这些所有文件都将被删除. 确认还要继续吗?"},
    {TW_KEY(msgNoFilesChecked2Delete), 0x40, 0, 0, 0, "没有勾选任何文件. 必须勾选要删除的文件."},
    {TW_KEY(askDeleteFiles), 0x24, 204, 2, 0, "将要删除 %.0n 文件,总大小 %.0n KB.\r\n警告: 文件将被直接删除, 不移动到回收站.\r\n确认要继续吗?"},
    {TW_KEY(logDeleteFiles), 0x40, 0, 1, 2, "正在删除勾选的文件..."},
    {TW_KEY(logIOErrorOnDelete), 0x10, 0, 1, 2, "不能删除文件 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(msgSomeFilesNotDeleted), 0x34, 0, 0, 0, "某些文件不能被删除.\r\n要查看日志吗?"},
    {TW_KEY(askAllFilesOfPairChecked2Move), 0x34, 201, 0, 0, "在某些情况下 (比如 集合 %d) 你选择了集合中的全部文件. 意味着,\r\n如果继续操作, 这些所有文件都将被移动. 确认还要继续吗?"},
    {TW_KEY(msgNoFilesChecked2Move), 0x40, 0, 0, 0, "没有勾选任何文件. 必须勾选要移动的文件."},
    {TW_KEY(askMoveFiles), 0x24, 205, 2, 0, "将要移动 %.0n 文件,总大小 %.0n KB.\r\n将询问文件移动的目标位置.\r\n目录结构会保留,已有文件不会被覆盖.\r\n确认要继续吗?"},
    {TW_KEY(askMoveFilesDestSpecified), 0x24, 0, 2, 0, "将要移动 %.0n 文件,总大小 %.0n KB 到指定目标位置.\r\n目录结构会保留,已有文件不会被覆盖.\r\n确认要继续吗?"},
    {TW_KEY(askDestinationNoWrite), 0x24, 0, 0, 0, "可能你无权写入到指定的目标目录.\r\n继续尝试吗?"},
    {TW_KEY(askDestinationFreeSpace), 0x24, 0, 0, 0, "目标磁盘只有 %s 可用空间. 勾选的文件大小是 %s.\r\n如果你不是在同一个分区内移动文件\r\n(比如 从 d:\\foo\\bar 到 d:\\backup)\r\n你必须先释放 %s 空间. 继续尝试吗?"},
    {TW_KEY(logMoveFiles), 0x40, 0, 1, 2, "正在移动勾选的文件到 \"%s\"..."},
    {TW_KEY(logIOErrorOnMove), 0x10, 0, 1, 2, "不能移动文件 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(msgMoveDiskFull), 0x10, 0, 0, 0, "目标磁盘已满, 文件不能再移动.\r\n释放 %s 空间再尝试或者选择\r\n另一个分区上的目录."},
    {TW_KEY(msgSomeFilesNotMoved), 0x34, 0, 0, 0, "某些文件不能被移动. 可能的原因是:\r\n- 已存在的文件将被覆盖\r\n- 目标磁盘没有足够空间\r\n- 目标磁盘有写保护\r\n要查看日志吗?"},
    {TW_KEY(askAllFilesOfPairChecked2Recycle), 0x34, 201, 0, 0, "在某些情况下 (比如 集合 %d) 你选择了集合中的全部文件. 意味着,\r\n如果继续操作, 这些所有文件都将被移动到回收站. 确认还要继续吗?"},
    {TW_KEY(msgNoFilesChecked2Recycle), 0x40, 0, 0, 0, "没有勾选任何文件. 必须勾选要移动到回收站的文件."},
    {TW_KEY(askRecycleFiles), 0x24, 206, 2, 0, "将要删除 %.0n 文件,总大小 %.0n KB.\r\n文件会被移动到回收站; 操作是可逆的.\r\n确认要继续吗?"},
    {TW_KEY(logRecycleFiles), 0x40, 0, 1, 2, "正在移动勾选的文件到回收站..."},
    {TW_KEY(logIOErrorOnRecycle), 0x10, 0, 1, 2, "不能回收文件 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(msgSomeFilesNotRecycled), 0x34, 0, 0, 0, "某些文件不能被移动到回收站.要查看日志吗?"},
    {TW_KEY(askAllFilesOfPairChecked2Link), 0x34, 201, 0, 0, "在某些情况下 (比如 集合 %d) 你选择了集合中的全部文件或者仅分类文件没有被勾选.\r\nTwinsift 将跳过这些集合, 因为将没有可以链接到的目标.\r\n确认还要继续吗?"},
    {TW_KEY(msgNoFilesChecked2Link), 0x40, 0, 0, 0, "没有勾选任何文件. 必须勾选要用快捷方式替换的文件."},
    {TW_KEY(askLinkFiles), 0x24, 207, 2, 0, "将要以其余重复文件的快捷方式替换 %.0n 文件,总大小 %.0n KB.\r\n(想理解 Twinsift 选择目标文件的方式, 请查看帮助.)\r\n警告: 操作是不可逆的.\r\n确认要继续吗?"},
    {TW_KEY(logLinkFiles), 0x40, 0, 1, 2, "正在替换勾选的文件为快捷方式..."},
    {TW_KEY(logIOErrorOnLink), 0x10, 0, 1, 2, "不能替换文件 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(msgSomeFilesNotLinked), 0x34, 0, 0, 0, "某些文件不能用快捷方式替换.\r\n要查看日志吗?"},
    {TW_KEY(logOperationCompleted), 0x40, 0, 1, 2, "操作完成."},
    {TW_KEY(askTidyUpResultList), 0x24, 202, 0, 0, "现在有些单一文件在列表中(因为某些集合的一些文件已经被删除或移动).\r\n要将这些条目从列表中删除吗?"},
    {TW_KEY(msgExportFailed), 0x10, 0, 0, 0, "不能导出条目 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(msgCreateFileFailed), 0x10, 0, 0, 0, "不能创建文件 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(msgCatfileBadBasePathRelative), 0x30, 0, 0, 0, "建议的基础路径 \"%s\" 无效.\r\n路径 \"%s\" 被替换使用. 现在所有的文件条目将相对于此路径."},
    {TW_KEY(msgCatfileBadBasePathComplete), 0x30, 0, 0, 0, "建议的基础路径 \"%s\" 无效.\r\n因此所有文件没有共同路径存在, 现在完整路径将被保存."},
    {TW_KEY(askLoseCurrentList), 0x24, 0, 0, 0, "当导入另一个时,当前的结果列表将会丢失.\r\n要继续吗?"},
    {TW_KEY(msgImportResultsFailed), 0x10, 0, 0, 0, "不能从文件导入结果列表 \"%s\" (%s)."},
    {TW_KEY(msgSaveLogFailed), 0x10, 0, 0, 0, "不能保存扫描日志 \"%s\" (发生 I/O-错误 %d)"},
    {TW_KEY(askReallyAbort), 0x24, 0, 0, 0, "真的要中止当前的操作吗?"},
    {TW_KEY(msgCouldNotOpen), 0x10, 0, 0, 0, "\"%s\" 打不开. Windows 错误信息:\r\n\"%s.\""},
    {TW_KEY(askCreateDir), 0x24, 0, 0, 0, "文件夹 \"%s\" 不存在.\r\n要创建吗?"},
    {TW_KEY(msgCreateDirFailed), 0x10, 0, 0, 0, "文件夹 \"%s\" 不能创建."},
    {TW_KEY(msgDirInvalid), 0x10, 0, 0, 0, "选择的文件夹不合法\r\n(比如 计算机名 或者空磁盘)"},
    {TW_KEY(askReallyUninstall), 0x24, 0, 2, 0, "真的要卸载 Twinsift Pro 吗?\r\n程序, 注册表中的设置, 帮助和语言文件都将被删除."},
    {TW_KEY(askDelReg), 0x24, 0, 2, 0, "注册表里存在一些 Twinsift 的标准/免费版本的设置信息,\r\n但是程序已经被卸载了. 要删除这些设置吗(推荐)?"},
    {TW_KEY(askRemoveProgramManually), 0x24, 0, 2, 0, "某些文件不能被自动删除.\r\n要打开程序目录手动删除它们吗?"},
    {TW_KEY(askIncompatibleLanguageFile), 0x33, 0, 2, 0, "语言文件 \"%s\" 不是为当前版本的 Twinsift Pro 设计的.\r\n 某些标题或者消息可能错误,甚至丢失. \r\n要访问官网获取新版语言文件吗?\r\n(点击取消加载默认语言 / 保持之前的语言.)"},
    {TW_KEY(msgParseUnknownCommandC), 0x10, 0, 2, 0, "未知命令行命令: \"%s\".\r\n解析和执行命令行中止."},
    {TW_KEY(msgParseMissingQuoteC), 0x10, 0, 2, 0, "在命令行中有个未闭合双引号 (\").\r\n解析和执行命令行中止."},
    {TW_KEY(msgParseMissingParam), 0x10, 0, 2, 0, "有个命令参数丢失 \"%s\".\r\n解析和执行脚本/命令行中止."},
    {TW_KEY(msgParseError), 0x10, 0, 2, 0, "命令行 \"%s\" 不能正常解析;\r\n可能其中有参数不合法.\r\n解析和执行脚本/命令行中止."},
    {TW_KEY(msgScriptExecutionFailed), 0x10, 0, 0, 0, "脚本命令 \"%s\" 执行失败.\r\n解析和执行脚本/命令行中止."},
    {TW_KEY(logLastCopyKept), 0x30, 0, 1, 2, "保留文件 \"%s\": 集合中没有可以确认的其他副本保留 (另一个内容相同的目录条目, 或者记录的 CRC32 相符的目录/压缩包条目), 最后一个副本不会被处理"},
    {TW_KEY(logFileChangedSinceScan), 0x30, 0, 1, 2, "保留文件 \"%s\": 文件在扫描之后已被更改 (大小或日期不同, 或者不再是普通文件)"},
    {TW_KEY(msgResultNameNotUtf8), 0x10, 0, 0, 0, "不能保存结果列表 \"%s\": 文件名 \"%s\" 不是有效的 UTF-8 文本, 重新导入时会指向另一个文件.\r\n可以先重命名这个文件, 或者导出为文本文件."},
    {TW_KEY(logFolderAlreadyScanned), 0x30, 0, 1, 2, "文件夹 \"%s\" 与已经扫描的 \"%s\" 是同一个文件夹 (没有再次扫描)"},
    {TW_KEY(logNotARegularFile), 0x30, 0, 1, 2, "\"%s\" 不是普通文件 (管道, 套接字或者设备), 不能打开 (文件没有被扫描)"},
    {TW_KEY(msgSettingsUnreadable), 0x30, 0, 0, 2, "设置文件 \"%s\" 中有无法读取的内容: %s.\r\n这些设置使用默认值; 无法读取的值不会被覆盖, 请修正该文件."},
    {TW_KEY(msgLanguageFileInvalid), 0x10, 0, 0, 0, "语言文件 \"%s\" 不能使用: %s.\r\n当前的语言保持不变."},
    {TW_KEY(msgUninstallWithPackageManager), 0x40, 0, 0, 0, "Twinsift Pro 是作为软件包安装的, 程序文件只能由软件包管理器删除.\r\n请运行下面的命令: %s"},
    {TW_KEY(logSourceDamaged), 0x30, 0, 1, 2, "\"%s\" 已损坏, 其中部分条目不能读取 (这些条目没有被扫描)"},
    {TW_KEY(logCatalogueBadEntries), 0x30, 0, 1, 2, "分类文件 \"%s\" 已损坏: %d 个条目所在的文件夹没有在它们之前定义, 或者文件夹被重复定义 (这些条目没有被扫描)"},
    {TW_KEY(logCataloguePathTooLong), 0x30, 0, 1, 2, "分类文件 \"%s\" 中有 %d 个条目的路径超过 %d 字节 (这些条目没有被扫描)"},
}};

#undef TW_KEY

namespace {

// Checks at compile time, through the static_assert below, the rule the table is built on: a row's
// position is its key's number. It walks the rows from the first and stops at the first row whose
// Key differs from its index. A row that is inserted, removed or moved, or a key that is
// renumbered without its row, therefore stops the build instead of showing a wrong text at run
// time. For example, with the first two rows swapped, row 0 holds askDirNotFound, whose number is
// 1, so the check fails at i = 0.
constexpr bool RowsInKeyOrder() {
  // The bound is kMessageCount, the array's own size, so every element is examined. A table with
  // more rows than that does not compile at all, because a std::array cannot take more
  // initializers than its size.
  for (int i = 0; i < kMessageCount; ++i) {
    // Because Key must equal the plain index, the key numbers have to start at 0 and run without
    // gaps up to kMessageCount - 1. A key given a larger value of its own would need a row at that
    // position. One mismatch is enough to fail, since no later row can make up for it.
    if (kBuiltInMessages[i].Key != i) return false;
  }
  // Reached only when all kMessageCount rows matched.
  return true;
}
// static_assert needs a constant expression, which is why both this function and the table are
// constexpr. The function sits in an unnamed namespace, so its name stays local to this file.
// Because the check runs while compiling, it costs nothing at run time, and no test is needed to
// catch a misplaced row. The quoted text is what the compiler reports when the check fails.
static_assert(RowsInKeyOrder(), "message rows must follow the key numbers");

}  // namespace

}  // namespace tw
