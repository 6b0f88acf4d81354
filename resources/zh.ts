<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
  <context>
    <name>AGNSSView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>AGNSS settings</source>
      <translation>AGNSS 设置</translation>
    </message>
    <message>
      <source>Server:</source>
      <translation>服务器:</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>端口:</translation>
    </message>
    <message>
      <source>Username:</source>
      <translation>用户名:</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>密码:</translation>
    </message>
    <message>
      <source>Datatype:</source>
      <translation>数据类型:</translation>
    </message>
    <message>
      <source>SVS:</source>
      <translation>卫星系统:</translation>
    </message>
    <message>
      <source>Latitude:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>Longitude:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>Days:</source>
      <translation>天数:</translation>
    </message>
    <message>
      <source>Message:</source>
      <translation>请求:</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Restore</source>
      <translation>恢复</translation>
    </message>
    <message>
      <source>SendLTO</source>
      <translation>发送 LTO</translation>
    </message>
    <message>
      <source>SaveTo:</source>
      <translation>保存到:</translation>
    </message>
    <message>
      <source>Open Saved</source>
      <translation>打开保存位置</translation>
    </message>
    <message>
      <source>Auto Send</source>
      <translation>自动发送</translation>
    </message>
    <message>
      <source>AGNSS</source>
      <translation>AGNSS</translation>
    </message>
    <message>
      <source>AGNSS View</source>
      <translation>AGNSS 视图</translation>
    </message>
    <message>
      <source>Clear textbox's contains</source>
      <translation>清除文本框内容</translation>
    </message>
    <message>
      <source>Restore default AGNSS settings</source>
      <translation>恢复默认 AGNSS 设置</translation>
    </message>
    <message>
      <source>Download AGNSS data and send to receiver</source>
      <translation>下载 AGNSS 数据并发送到接收机</translation>
    </message>
    <message>
      <source>Select LTE file</source>
      <translation>选择 LTE 文件</translation>
    </message>
    <message>
      <source>Aid files named without a folder are kept in %1</source>
      <translation>未指定文件夹的辅助数据文件保存在 %1</translation>
    </message>
    <message>
      <source>Port closed: aid data not sent.</source>
      <translation>端口已关闭：辅助数据未发送。</translation>
    </message>
    <message>
      <source>Connection to the receiver server closed: aid data not sent.</source>
      <translation>与接收机服务器的连接已关闭：辅助数据未发送。</translation>
    </message>
    <message>
      <source>Connection to the receiver server lost: aid data not sent.</source>
      <translation>与接收机服务器的连接已中断：辅助数据未发送。</translation>
    </message>
    <message>
      <source>The receiver server refused the connection: aid data not sent.</source>
      <translation>接收机服务器拒绝了连接：辅助数据未发送。</translation>
    </message>
    <message>
      <source>The receiver server's address was not found: aid data not sent.</source>
      <translation>找不到接收机服务器的地址：辅助数据未发送。</translation>
    </message>
    <message>
      <source>The receiver server could not be reached: aid data not sent.</source>
      <translation>无法连接到接收机服务器：辅助数据未发送。</translation>
    </message>
    <message>
      <source>Connecting to the receiver server: aid data not sent.</source>
      <translation>正在连接接收机服务器：辅助数据未发送。</translation>
    </message>
      <message>
      <source>Connection to the receiver server closed: %1 of %2 bytes of aid data acknowledged by the server.</source>
      <translation>与接收机服务器的连接已关闭：服务器确认收到辅助数据 %1 / %2 字节。</translation>
    </message>
    <message>
      <source>Connection to the receiver server lost: %1 of %2 bytes of aid data acknowledged by the server.</source>
      <translation>与接收机服务器的连接已中断：服务器确认收到辅助数据 %1 / %2 字节。</translation>
    </message>
    <message>
      <source>All aid data acknowledged by the receiver server.</source>
      <translation>接收机服务器已确认收到全部辅助数据。</translation>
    </message>
</context>
  <context>
    <name>AboutUs</name>
    <message>
      <source>About Orbalyx3...</source>
      <translation>关于 Orbalyx3...</translation>
    </message>
    <message>
      <source>Ok</source>
      <translation>确定</translation>
    </message>
  </context>
  <context>
    <name>BaseView</name>
    <message>
      <source>Lat:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>Lon:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>Alt:</source>
      <translation>高度:</translation>
    </message>
    <message>
      <source>Time:</source>
      <translation>时间:</translation>
    </message>
    <message>
      <source>Date:</source>
      <translation>日期:</translation>
    </message>
  </context>
  <context>
    <name>BasicView</name>
    <message>
      <source>Basic View</source>
      <translation>基本视图</translation>
    </message>
    <message>
      <source>Latitude in degree</source>
      <translation>纬度（度）</translation>
    </message>
    <message>
      <source>Longitude in degree</source>
      <translation>经度（度）</translation>
    </message>
    <message>
      <source>Altitude in meter</source>
      <translation>高度（米）</translation>
    </message>
    <message>
      <source>Time of UTC</source>
      <translation>UTC 时间</translation>
    </message>
    <message>
      <source>Date of UTC</source>
      <translation>UTC 日期</translation>
    </message>
  </context>
  <context>
    <name>CN0View</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>CN0 View</source>
      <translation>载噪比视图</translation>
    </message>
    <message>
      <source>Capture View</source>
      <translation>截取视图</translation>
    </message>
    <message>
      <source>Auto Adjust Bar Width</source>
      <translation>自动调整柱宽</translation>
    </message>
    <message>
      <source>Minimum Bar Width</source>
      <translation>最小柱宽</translation>
    </message>
    <message>
      <source>Signal ID Mapping</source>
      <translation>信号ID映射</translation>
    </message>
    <message>
      <source>Split</source>
      <translation>分行</translation>
    </message>
    <message>
      <source>Wrap Count</source>
      <translation>换行数</translation>
    </message>
    <message>
      <source>Color Scheme</source>
      <translation>配色方案</translation>
    </message>
    <message>
      <source>Classical</source>
      <translation>经典</translation>
    </message>
    <message>
      <source>Colorful</source>
      <translation>多彩</translation>
    </message>
    <message>
      <source>Satellites Filter</source>
      <translation>卫星过滤</translation>
    </message>
    <message>
      <source>Signal Band</source>
      <translation>信号频段</translation>
    </message>
    <message>
      <source>Copy CN0 image to clipboard</source>
      <translation>已复制载噪比图像到剪贴板</translation>
    </message>
    <message>
      <source>Wrap Count (%1)</source>
      <translation>换行数 (%1)</translation>
    </message>
  </context>
  <context>
    <name>CenterPointEditor</name>
    <message>
      <source>Edit center location</source>
      <translation>编辑中心位置</translation>
    </message>
    <message>
      <source>Latitude</source>
      <translation>纬度</translation>
    </message>
    <message>
      <source>Longitude</source>
      <translation>经度</translation>
    </message>
    <message>
      <source>Latitude and longitude format.</source>
      <translation>经纬度格式。</translation>
    </message>
    <message>
      <source>dd.dddddddd°</source>
      <translation>dd.dddddddd°</translation>
    </message>
    <message>
      <source>dd°mm.mmmmmm'</source>
      <translation>dd°mm.mmmmmm'</translation>
    </message>
    <message>
      <source>dd°mm'ss.ssss"</source>
      <translation>dd°mm'ss.ssss"</translation>
    </message>
    <message>
      <source>Fill with average</source>
      <translation>填入平均值</translation>
    </message>
  </context>
  <context>
    <name>CfgRfView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>CFG-RF</source>
      <translation>CFG-RF</translation>
    </message>
    <message>
      <source>CFG-ANA</source>
      <translation>CFG-ANA</translation>
    </message>
    <message>
      <source>Export</source>
      <translation>导出</translation>
    </message>
    <message>
      <source>Import</source>
      <translation>导入</translation>
    </message>
    <message>
      <source>Query</source>
      <translation>查询</translation>
    </message>
    <message>
      <source>Setup</source>
      <translation>设置</translation>
    </message>
    <message>
      <source>CFG-RF view</source>
      <translation>CFG-RF视图</translation>
    </message>
    <message>
      <source>Select CFG File</source>
      <translation>选择配置文件</translation>
    </message>
    <message>
      <source>Auto Setup When Import</source>
      <translation>导入时自动设置</translation>
    </message>
    <message>
      <source>Clear History</source>
      <translation>清除历史记录</translation>
    </message>
    <message>
      <source>Value</source>
      <translation>值</translation>
    </message>
    <message>
      <source>Attr</source>
      <translation>属性</translation>
    </message>
  </context>
  <context>
    <name>ChipTdReport</name>
    <message>
      <source>the disk is full or the file could not be written</source>
      <translation>磁盘已满或文件无法写入</translation>
    </message>
  </context>
  <context>
    <name>ChipTdView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>File list:</source>
      <translation>文件列表:</translation>
    </message>
    <message>
      <source>Auto Open</source>
      <translation>自动打开</translation>
    </message>
    <message>
      <source>Remove file</source>
      <translation>移除文件</translation>
    </message>
    <message>
      <source>Remove all</source>
      <translation>全部移除</translation>
    </message>
    <message>
      <source>Add file</source>
      <translation>添加文件</translation>
    </message>
    <message>
      <source>Add dir</source>
      <translation>添加目录</translation>
    </message>
    <message>
      <source>Make PDF</source>
      <translation>生成 PDF</translation>
    </message>
    <message>
      <source>ChipTDView</source>
      <translation>芯片测试数据视图</translation>
    </message>
    <message>
      <source>Select GNSS Chip Test Data log</source>
      <translation>选择 GNSS 芯片测试数据日志</translation>
    </message>
    <message>
      <source>Select GNSS Chip test data dir</source>
      <translation>选择 GNSS 芯片测试数据目录</translation>
    </message>
    <message>
      <source>%1 measured columns after column %2 are left out of the report.</source>
      <translation>第 %2 列之后的 %1 个测量列未包含在报告中。</translation>
    </message>
  </context>
  <context>
    <name>ConfigureView</name>
    <message>
      <source>banner</source>
      <translation>标题</translation>
    </message>
    <message>
      <source>Configuration with PKEO messages</source>
      <translation>使用 PKEO 语句配置</translation>
    </message>
    <message>
      <source>Set receiver's baudrate to:</source>
      <translation>设置接收机波特率为:</translation>
    </message>
    <message>
      <source>Set receiver's update rate to:</source>
      <translation>设置接收机更新率为:</translation>
    </message>
    <message>
      <source>Control NMEA sentences.</source>
      <translation>控制 NMEA 语句输出。</translation>
    </message>
    <message>
      <source>GGA</source>
      <translation>GGA</translation>
    </message>
    <message>
      <source>GLL</source>
      <translation>GLL</translation>
    </message>
    <message>
      <source>GSA</source>
      <translation>GSA</translation>
    </message>
    <message>
      <source>GSV</source>
      <translation>GSV</translation>
    </message>
    <message>
      <source>RMC</source>
      <translation>RMC</translation>
    </message>
    <message>
      <source>VTG</source>
      <translation>VTG</translation>
    </message>
    <message>
      <source>ZDA</source>
      <translation>ZDA</translation>
    </message>
    <message>
      <source>ANT</source>
      <translation>ANT</translation>
    </message>
    <message>
      <source>DHV</source>
      <translation>DHV</translation>
    </message>
    <message>
      <source>LPS</source>
      <translation>LPS</translation>
    </message>
    <message>
      <source>UTC</source>
      <translation>UTC</translation>
    </message>
    <message>
      <source>GST</source>
      <translation>GST</translation>
    </message>
    <message>
      <source>Select navigation constellations:</source>
      <translation>选择导航星座:</translation>
    </message>
    <message>
      <source>GPS</source>
      <translation>GPS</translation>
    </message>
    <message>
      <source>L1C/A</source>
      <translation>L1C/A</translation>
    </message>
    <message>
      <source>L2C</source>
      <translation>L2C</translation>
    </message>
    <message>
      <source>L5</source>
      <translation>L5</translation>
    </message>
    <message>
      <source>BDS</source>
      <translation>BDS</translation>
    </message>
    <message>
      <source>B1I</source>
      <translation>B1I</translation>
    </message>
    <message>
      <source>B1C</source>
      <translation>B1C</translation>
    </message>
    <message>
      <source>B2I</source>
      <translation>B2I</translation>
    </message>
    <message>
      <source>B2B</source>
      <translation>B2B</translation>
    </message>
    <message>
      <source>B2A</source>
      <translation>B2A</translation>
    </message>
    <message>
      <source>GLONASS</source>
      <translation>GLONASS</translation>
    </message>
    <message>
      <source>L1</source>
      <translation>L1</translation>
    </message>
    <message>
      <source>L2</source>
      <translation>L2</translation>
    </message>
    <message>
      <source>GALILEO</source>
      <translation>GALILEO</translation>
    </message>
    <message>
      <source>E1</source>
      <translation>E1</translation>
    </message>
    <message>
      <source>E5B</source>
      <translation>E5B</translation>
    </message>
    <message>
      <source>E5A</source>
      <translation>E5A</translation>
    </message>
    <message>
      <source>QZSS</source>
      <translation>QZSS</translation>
    </message>
    <message>
      <source>SBAS</source>
      <translation>SBAS</translation>
    </message>
    <message>
      <source>IRNSS</source>
      <translation>IRNSS</translation>
    </message>
    <message>
      <source>Set recevier's NMEA protocol to:</source>
      <translation>设置接收机 NMEA 协议为:</translation>
    </message>
    <message>
      <source>Compatible with 4.1</source>
      <translation>兼容 4.1</translation>
    </message>
    <message>
      <source>Compatible with 4.0</source>
      <translation>兼容 4.0</translation>
    </message>
    <message>
      <source>Compatible with 2.2</source>
      <translation>兼容 2.2</translation>
    </message>
    <message>
      <source>Software:</source>
      <translation>软件:</translation>
    </message>
    <message>
      <source>Hardware:</source>
      <translation>硬件:</translation>
    </message>
    <message>
      <source>Bootloader:</source>
      <translation>引导程序:</translation>
    </message>
    <message>
      <source>Chip ID:</source>
      <translation>芯片 ID:</translation>
    </message>
    <message>
      <source>Auto save chip ID to file "chipids.txt".</source>
      <translation>自动将芯片 ID 保存到文件 "chipids.txt"。</translation>
    </message>
    <message>
      <source>Reboot receiver</source>
      <translation>重启接收机</translation>
    </message>
    <message>
      <source>Hot</source>
      <translation>热启动</translation>
    </message>
    <message>
      <source>Warm</source>
      <translation>温启动</translation>
    </message>
    <message>
      <source>Cold</source>
      <translation>冷启动</translation>
    </message>
    <message>
      <source>Factory settings</source>
      <translation>恢复出厂设置</translation>
    </message>
    <message>
      <source>Set recever's dynamic model:</source>
      <translation>设置接收机动态模型:</translation>
    </message>
    <message>
      <source>Portable</source>
      <translation>便携</translation>
    </message>
    <message>
      <source>Stationary</source>
      <translation>静止</translation>
    </message>
    <message>
      <source>Pedestrian</source>
      <translation>步行</translation>
    </message>
    <message>
      <source>Automotive</source>
      <translation>车载</translation>
    </message>
    <message>
      <source>Sea</source>
      <translation>船载</translation>
    </message>
    <message>
      <source>Airborne&lt;1g</source>
      <translation>机载&lt;1g</translation>
    </message>
    <message>
      <source>Airborne&lt;2g</source>
      <translation>机载&lt;2g</translation>
    </message>
    <message>
      <source>Airborne&lt;4g</source>
      <translation>机载&lt;4g</translation>
    </message>
    <message>
      <source>Receiver enter standby mode</source>
      <translation>接收机进入待机模式</translation>
    </message>
    <message>
      <source>Signals:</source>
      <translation>信号:</translation>
    </message>
    <message>
      <source>1 - B1C+B2A</source>
      <translation>1 - B1C+B2A</translation>
    </message>
    <message>
      <source>2 - B1I+B2A</source>
      <translation>2 - B1I+B2A</translation>
    </message>
    <message>
      <source>3 - B1C+B1I+B2A</source>
      <translation>3 - B1C+B1I+B2A</translation>
    </message>
    <message>
      <source>4 - All</source>
      <translation>4 - 全部</translation>
    </message>
    <message>
      <source>Status:</source>
      <translation>状态:</translation>
    </message>
    <message>
      <source>1 - Cold boot</source>
      <translation>1 - 冷启动</translation>
    </message>
    <message>
      <source>2 - Warm boot</source>
      <translation>2 - 温启动</translation>
    </message>
    <message>
      <source>3 - Hot boot</source>
      <translation>3 - 热启动</translation>
    </message>
    <message>
      <source>Sentence:</source>
      <translation>语句:</translation>
    </message>
    <message>
      <source>Mode:</source>
      <translation>模式:</translation>
    </message>
    <message>
      <source>1 - Hide sentence</source>
      <translation>1 - 隐藏语句</translation>
    </message>
    <message>
      <source>2 - Show sentence</source>
      <translation>2 - 显示语句</translation>
    </message>
    <message>
      <source>3 - Hide all</source>
      <translation>3 - 全部隐藏</translation>
    </message>
    <message>
      <source>4 - Show all</source>
      <translation>4 - 全部显示</translation>
    </message>
    <message>
      <source>Frequency(s):</source>
      <translation>频率(秒):</translation>
    </message>
    <message>
      <source>Configuration with binary messages</source>
      <translation>使用二进制消息配置</translation>
    </message>
    <message>
      <source>Baudrate:</source>
      <translation>波特率:</translation>
    </message>
    <message>
      <source>Binary input</source>
      <translation>二进制输入</translation>
    </message>
    <message>
      <source>Binary output</source>
      <translation>二进制输出</translation>
    </message>
    <message>
      <source>NMEA input</source>
      <translation>NMEA 输入</translation>
    </message>
    <message>
      <source>NMEA output</source>
      <translation>NMEA 输出</translation>
    </message>
    <message>
      <source>Message class:</source>
      <translation>消息类:</translation>
    </message>
    <message>
      <source>Message id:</source>
      <translation>消息 ID:</translation>
    </message>
    <message>
      <source>Output interval:</source>
      <translation>输出间隔:</translation>
    </message>
    <message>
      <source>Ephemeris</source>
      <translation>星历</translation>
    </message>
    <message>
      <source>Almanac</source>
      <translation>历书</translation>
    </message>
    <message>
      <source>Health</source>
      <translation>健康状态</translation>
    </message>
    <message>
      <source>Ionosphere</source>
      <translation>电离层</translation>
    </message>
    <message>
      <source>Position</source>
      <translation>位置</translation>
    </message>
    <message>
      <source>Clock Drift</source>
      <translation>时钟漂移</translation>
    </message>
    <message>
      <source>Oscillator</source>
      <translation>振荡器</translation>
    </message>
    <message>
      <source>UTC correction</source>
      <translation>UTC 校正</translation>
    </message>
    <message>
      <source>RTC</source>
      <translation>RTC</translation>
    </message>
    <message>
      <source>Config</source>
      <translation>配置</translation>
    </message>
    <message>
      <source>All on</source>
      <translation>全选</translation>
    </message>
    <message>
      <source>Reset:</source>
      <translation>复位:</translation>
    </message>
    <message>
      <source>Hardware reset (Watchdog) immediately</source>
      <translation>立即硬件复位(看门狗)</translation>
    </message>
    <message>
      <source>Controlled Software reset</source>
      <translation>受控软件复位</translation>
    </message>
    <message>
      <source>Controlled Software reset (GPS only)</source>
      <translation>受控软件复位(仅 GPS)</translation>
    </message>
    <message>
      <source>Hardware reset (Watchdog) after shutdown</source>
      <translation>关机后硬件复位(看门狗)</translation>
    </message>
    <message>
      <source>Start:</source>
      <translation>启动:</translation>
    </message>
    <message>
      <source>Factory</source>
      <translation>出厂</translation>
    </message>
    <message>
      <source>Interval:</source>
      <translation>间隔:</translation>
    </message>
    <message>
      <source>Width:</source>
      <translation>宽度:</translation>
    </message>
    <message>
      <source>Enable:</source>
      <translation>使能:</translation>
    </message>
    <message>
      <source>Polar:</source>
      <translation>极性:</translation>
    </message>
    <message>
      <source>Time ref:</source>
      <translation>时间基准:</translation>
    </message>
    <message>
      <source>Time source:</source>
      <translation>时间源:</translation>
    </message>
    <message>
      <source>User delay:</source>
      <translation>用户延迟:</translation>
    </message>
    <message>
      <source>Auto timing</source>
      <translation>自动授时</translation>
    </message>
    <message>
      <source>Timing when fixed with certain accuracy</source>
      <translation>达到一定精度定位后授时</translation>
    </message>
    <message>
      <source>Timing when user input location</source>
      <translation>使用用户输入位置授时</translation>
    </message>
    <message>
      <source>FixedPosX:</source>
      <translation>固定位置 X:</translation>
    </message>
    <message>
      <source>FixedPosY:</source>
      <translation>固定位置 Y:</translation>
    </message>
    <message>
      <source>FixedPosZ:</source>
      <translation>固定位置 Z:</translation>
    </message>
    <message>
      <source>FixedPosAcc:</source>
      <translation>固定位置精度:</translation>
    </message>
    <message>
      <source>SvinMinDur:</source>
      <translation>自测最短时长:</translation>
    </message>
    <message>
      <source>SvinVarLimit:</source>
      <translation>自测方差限值:</translation>
    </message>
    <message>
      <source>Dynamtic model:</source>
      <translation>动态模型:</translation>
    </message>
    <message>
      <source>Airborne &lt;1g</source>
      <translation>机载 &lt;1g</translation>
    </message>
    <message>
      <source>Airborne &lt;2g</source>
      <translation>机载 &lt;2g</translation>
    </message>
    <message>
      <source>Airborne &lt;4g</source>
      <translation>机载 &lt;4g</translation>
    </message>
    <message>
      <source>reserved</source>
      <translation>保留</translation>
    </message>
    <message>
      <source>Fix mode:</source>
      <translation>定位模式:</translation>
    </message>
    <message>
      <source>Reserved</source>
      <translation>保留</translation>
    </message>
    <message>
      <source>2D</source>
      <translation>2D</translation>
    </message>
    <message>
      <source>3D</source>
      <translation>3D</translation>
    </message>
    <message>
      <source>Auto 2D/3D</source>
      <translation>自动 2D/3D</translation>
    </message>
    <message>
      <source>Speed filter</source>
      <translation>速度滤波</translation>
    </message>
    <message>
      <source>Heading filter</source>
      <translation>航向滤波</translation>
    </message>
    <message>
      <source>Min/Max SVs:</source>
      <translation>最少/最多卫星:</translation>
    </message>
    <message>
      <source>Min CN0:</source>
      <translation>最小载噪比:</translation>
    </message>
    <message>
      <source>Init 3D fix:</source>
      <translation>初始 3D 定位:</translation>
    </message>
    <message>
      <source>Min elevator:</source>
      <translation>最小仰角:</translation>
    </message>
    <message>
      <source>Dr limit:</source>
      <translation>航位推算限时:</translation>
    </message>
    <message>
      <source>Nav system:</source>
      <translation>导航系统:</translation>
    </message>
    <message>
      <source>GLN</source>
      <translation>GLN</translation>
    </message>
    <message>
      <source>Wn roll over:</source>
      <translation>周数翻转:</translation>
    </message>
    <message>
      <source>Fixed altitude:</source>
      <translation>固定高度:</translation>
    </message>
    <message>
      <source>Position limit:</source>
      <translation>位置限值:</translation>
    </message>
    <message>
      <source>Time limit:</source>
      <translation>时间限值:</translation>
    </message>
    <message>
      <source>Static hold:</source>
      <translation>静态保持:</translation>
    </message>
    <message>
      <source>Masks</source>
      <translation>掩码</translation>
    </message>
    <message>
      <source>StartMode:</source>
      <translation>启动模式:</translation>
    </message>
    <message>
      <source>Hot(0)</source>
      <translation>热启动(0)</translation>
    </message>
    <message>
      <source>Warm(1)</source>
      <translation>温启动(1)</translation>
    </message>
    <message>
      <source>Cold(2)</source>
      <translation>冷启动(2)</translation>
    </message>
    <message>
      <source>Factory(3)</source>
      <translation>出厂(3)</translation>
    </message>
    <message>
      <source>Refix(16)</source>
      <translation>重新定位(16)</translation>
    </message>
    <message>
      <source>HotSearchSVs(17)</source>
      <translation>热搜星(17)</translation>
    </message>
    <message>
      <source>ColdSearchSVs(18)</source>
      <translation>冷搜星(18)</translation>
    </message>
    <message>
      <source>PPSOutMode:</source>
      <translation>PPS 输出模式:</translation>
    </message>
    <message>
      <source>Disable(0)</source>
      <translation>禁用(0)</translation>
    </message>
    <message>
      <source>Enable when time source valid(1)</source>
      <translation>时间源有效时使能(1)</translation>
    </message>
    <message>
      <source>Enable when time from SV(2)</source>
      <translation>时间来自卫星时使能(2)</translation>
    </message>
    <message>
      <source>Enable when fixed(3)</source>
      <translation>定位后使能(3)</translation>
    </message>
    <message>
      <source>Enable when power on(7)</source>
      <translation>上电即使能(7)</translation>
    </message>
    <message>
      <source>PPSOutMask:</source>
      <translation>PPS 输出掩码:</translation>
    </message>
    <message>
      <source>Every sec(0)</source>
      <translation>每秒(0)</translation>
    </message>
    <message>
      <source>Odd sec(1)</source>
      <translation>奇数秒(1)</translation>
    </message>
    <message>
      <source>Even sec(2)</source>
      <translation>偶数秒(2)</translation>
    </message>
    <message>
      <source>Rising edge(0)</source>
      <translation>上升沿(0)</translation>
    </message>
    <message>
      <source>Falling edge(1)</source>
      <translation>下降沿(1)</translation>
    </message>
    <message>
      <source>TimeRef:</source>
      <translation>时间基准:</translation>
    </message>
    <message>
      <source>UTC time(0)</source>
      <translation>UTC 时间(0)</translation>
    </message>
    <message>
      <source>SV time(1)</source>
      <translation>卫星时间(1)</translation>
    </message>
    <message>
      <source>TimeSource:</source>
      <translation>时间源:</translation>
    </message>
    <message>
      <source>GPS only(0)</source>
      <translation>仅 GPS(0)</translation>
    </message>
    <message>
      <source>BDS only(1)</source>
      <translation>仅 BDS(1)</translation>
    </message>
    <message>
      <source>GLN only(2)</source>
      <translation>仅 GLN(2)</translation>
    </message>
    <message>
      <source>Res(3)</source>
      <translation>保留(3)</translation>
    </message>
    <message>
      <source>BDS mainly(4)</source>
      <translation>BDS 为主(4)</translation>
    </message>
    <message>
      <source>GPS mainly(5)</source>
      <translation>GPS 为主(5)</translation>
    </message>
    <message>
      <source>GLN mainly(6)</source>
      <translation>GLN 为主(6)</translation>
    </message>
    <message>
      <source>Res(7)</source>
      <translation>保留(7)</translation>
    </message>
    <message>
      <source>Auto mode</source>
      <translation>自动模式</translation>
    </message>
    <message>
      <source>AntCableDelay:</source>
      <translation>天线电缆延迟:</translation>
    </message>
    <message>
      <source>UserDelay:</source>
      <translation>用户延迟:</translation>
    </message>
    <message>
      <source>SV System:</source>
      <translation>卫星系统:</translation>
    </message>
    <message>
      <source>WnRollOver:</source>
      <translation>周数翻转:</translation>
    </message>
    <message>
      <source>MinSVs:</source>
      <translation>最少卫星数:</translation>
    </message>
    <message>
      <source>MaxSVs:</source>
      <translation>最多卫星数:</translation>
    </message>
    <message>
      <source>MinCN0:</source>
      <translation>最小载噪比:</translation>
    </message>
    <message>
      <source>MinElev:</source>
      <translation>最小仰角:</translation>
    </message>
    <message>
      <source>pDop:</source>
      <translation>pDop:</translation>
    </message>
    <message>
      <source>tDop:</source>
      <translation>tDop:</translation>
    </message>
    <message>
      <source>pAcc:</source>
      <translation>pAcc:</translation>
    </message>
    <message>
      <source>tAcc:</source>
      <translation>tAcc:</translation>
    </message>
    <message>
      <source>hwDelayGps:</source>
      <translation>GPS 硬件延迟:</translation>
    </message>
    <message>
      <source>hwDelayBds:</source>
      <translation>BDS 硬件延迟:</translation>
    </message>
    <message>
      <source>hwDelayGln:</source>
      <translation>GLN 硬件延迟:</translation>
    </message>
    <message>
      <source>System:</source>
      <translation>系统:</translation>
    </message>
    <message>
      <source>GAL</source>
      <translation>GAL</translation>
    </message>
    <message>
      <source>SBASS</source>
      <translation>SBASS</translation>
    </message>
    <message>
      <source>Signal all</source>
      <translation>全部信号</translation>
    </message>
    <message>
      <source>Use all</source>
      <translation>全部使用</translation>
    </message>
    <message>
      <source>Type Message:</source>
      <translation>输入消息:</translation>
    </message>
    <message>
      <source>History messages</source>
      <translation>历史消息</translation>
    </message>
    <message>
      <source>Switch between text mode(T) or hex mode(H)</source>
      <translation>在文本模式(T)和十六进制模式(H)之间切换</translation>
    </message>
    <message>
      <source>Checksum</source>
      <translation>校验和</translation>
    </message>
    <message>
      <source>Auto add NMEA format checksum or KEOBIN format checksum</source>
      <translation>自动添加 NMEA 格式或 KEOBIN 格式的校验和</translation>
    </message>
    <message>
      <source>Input the message</source>
      <translation>输入消息</translation>
    </message>
    <message>
      <source>Message Preview:</source>
      <translation>消息预览:</translation>
    </message>
    <message>
      <source>Message preview</source>
      <translation>消息预览</translation>
    </message>
    <message>
      <source>Export To:</source>
      <translation>导出到:</translation>
    </message>
    <message>
      <source>Append Mode</source>
      <translation>追加模式</translation>
    </message>
    <message>
      <source>Append to file when checked</source>
      <translation>选中时追加到文件</translation>
    </message>
    <message>
      <source>Export custom message to file</source>
      <translation>将自定义消息导出到文件</translation>
    </message>
    <message>
      <source>Export</source>
      <translation>导出</translation>
    </message>
    <message>
      <source>Export Result</source>
      <translation>导出结果</translation>
    </message>
    <message>
      <source>Choose a file to send:</source>
      <translation>选择要发送的文件:</translation>
    </message>
    <message>
      <source>Send Options:</source>
      <translation>发送选项:</translation>
    </message>
    <message>
      <source>Package Size:</source>
      <translation>包大小:</translation>
    </message>
    <message>
      <source>XorChecksum</source>
      <translation>异或校验</translation>
    </message>
    <message>
      <source>Add a 1 byte XOR checksum at the end of eachpackage.</source>
      <translation>在每个包末尾添加 1 字节异或校验。</translation>
    </message>
    <message>
      <source>Inverval:</source>
      <translation>间隔:</translation>
    </message>
    <message>
      <source>Timer</source>
      <translation>定时</translation>
    </message>
    <message>
      <source>Ack</source>
      <translation>应答</translation>
    </message>
    <message>
      <source>Query on select.</source>
      <translation>选中时查询。</translation>
    </message>
    <message>
      <source>Send</source>
      <translation>发送</translation>
    </message>
    <message>
      <source>Copy as C code.</source>
      <translation>复制为 C 代码。</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>保存</translation>
    </message>
    <message>
      <source>Baudrate</source>
      <translation>波特率</translation>
    </message>
    <message>
      <source>Update rate</source>
      <translation>更新率</translation>
    </message>
    <message>
      <source>NMEA Sentences</source>
      <translation>NMEA 语句</translation>
    </message>
    <message>
      <source>Constellation</source>
      <translation>星座</translation>
    </message>
    <message>
      <source>Version</source>
      <translation>版本</translation>
    </message>
    <message>
      <source>DevInfo</source>
      <translation>设备信息</translation>
    </message>
    <message>
      <source>Reboot</source>
      <translation>重启</translation>
    </message>
    <message>
      <source>Dynamic model</source>
      <translation>动态模型</translation>
    </message>
    <message>
      <source>Standby</source>
      <translation>待机</translation>
    </message>
    <message>
      <source>SIR</source>
      <translation>SIR</translation>
    </message>
    <message>
      <source>RMO</source>
      <translation>RMO</translation>
    </message>
    <message>
      <source>UART</source>
      <translation>串口</translation>
    </message>
    <message>
      <source>Messages</source>
      <translation>消息</translation>
    </message>
    <message>
      <source>Reset</source>
      <translation>复位</translation>
    </message>
    <message>
      <source>Time pulse</source>
      <translation>秒脉冲</translation>
    </message>
    <message>
      <source>Time mode</source>
      <translation>授时模式</translation>
    </message>
    <message>
      <source>Nav engine</source>
      <translation>导航引擎</translation>
    </message>
    <message>
      <source>Advance reboot</source>
      <translation>高级重启</translation>
    </message>
    <message>
      <source>Time pulse X</source>
      <translation>扩展秒脉冲</translation>
    </message>
    <message>
      <source>SV system</source>
      <translation>卫星系统</translation>
    </message>
    <message>
      <source>WN roll over</source>
      <translation>周数翻转</translation>
    </message>
    <message>
      <source>Limits</source>
      <translation>限值</translation>
    </message>
    <message>
      <source>HW delay</source>
      <translation>硬件延迟</translation>
    </message>
    <message>
      <source>SV attr</source>
      <translation>卫星属性</translation>
    </message>
    <message>
      <source>Configuration View</source>
      <translation>配置视图</translation>
    </message>
    <message>
      <source>Save configuration to flash</source>
      <translation>保存配置到闪存</translation>
    </message>
    <message>
      <source>Send configuration to receiver</source>
      <translation>发送配置到接收机</translation>
    </message>
    <message>
      <source>Poll configuration of receiver</source>
      <translation>查询接收机配置</translation>
    </message>
    <message>
      <source>Display the last message send to receiver</source>
      <translation>显示最后发送给接收机的消息</translation>
    </message>
    <message>
      <source>NMEA</source>
      <translation>NMEA</translation>
    </message>
    <message>
      <source>KEOBIN</source>
      <translation>KEOBIN</translation>
    </message>
    <message>
      <source>Custom message</source>
      <translation>自定义消息</translation>
    </message>
    <message>
      <source>Send file</source>
      <translation>发送文件</translation>
    </message>
    <message>
      <source>0: Turn off. n(1~9): Turn on with n Hz. Empty: Ignored, keep current settings.</source>
      <translation>0: 关闭。n(1~9): 以 n Hz 输出。空: 忽略,保持当前设置。</translation>
    </message>
    <message>
      <source>0: Turn off</source>
      <translation>0: 关闭</translation>
    </message>
    <message>
      <source>1: Turn on</source>
      <translation>1: 打开</translation>
    </message>
    <message>
      <source>Empty: Ignored</source>
      <translation>空: 忽略</translation>
    </message>
    <message>
      <source>Receiver enter standby mode for *%1* second(s)</source>
      <translation>接收机进入待机模式 *%1* 秒</translation>
    </message>
    <message>
      <source>Receiver reboot as *%1* mode</source>
      <translation>接收机以 *%1* 模式重启</translation>
    </message>
    <message>
      <source>Set receiver to *%1* model</source>
      <translation>设置接收机为 *%1* 模型</translation>
    </message>
    <message>
      <source>Disable</source>
      <translation>禁用</translation>
    </message>
    <message>
      <source>Enable</source>
      <translation>使能</translation>
    </message>
    <message>
      <source>Always enable</source>
      <translation>始终使能</translation>
    </message>
    <message>
      <source>Enable if fixed</source>
      <translation>定位后使能</translation>
    </message>
    <message>
      <source>Power ON</source>
      <translation>上电使能</translation>
    </message>
    <message>
      <source>Rising edge</source>
      <translation>上升沿</translation>
    </message>
    <message>
      <source>Falling edge</source>
      <translation>下降沿</translation>
    </message>
    <message>
      <source>UTC time</source>
      <translation>UTC 时间</translation>
    </message>
    <message>
      <source>SV time</source>
      <translation>卫星时间</translation>
    </message>
    <message>
      <source>Single GPS</source>
      <translation>仅 GPS</translation>
    </message>
    <message>
      <source>Single BDS</source>
      <translation>仅 BDS</translation>
    </message>
    <message>
      <source>Single GLN</source>
      <translation>仅 GLN</translation>
    </message>
    <message>
      <source>Main BDS</source>
      <translation>BDS 为主</translation>
    </message>
    <message>
      <source>Main GPS</source>
      <translation>GPS 为主</translation>
    </message>
    <message>
      <source>Main GLN</source>
      <translation>GLN 为主</translation>
    </message>
    <message>
      <source>Automatic</source>
      <translation>自动</translation>
    </message>
    <message>
      <source>SVID</source>
      <translation>卫星号</translation>
    </message>
    <message>
      <source>Signal</source>
      <translation>信号</translation>
    </message>
    <message>
      <source>Use</source>
      <translation>使用</translation>
    </message>
    <message>
      <source>Remove all history</source>
      <translation>清除全部历史</translation>
    </message>
    <message>
      <source>Export Custom Message</source>
      <translation>导出自定义消息</translation>
    </message>
    <message>
      <source>File size(%1) smaller than 0</source>
      <translation>文件大小(%1)小于 0</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>停止</translation>
    </message>
    <message>
      <source>Choose a file to send</source>
      <translation>选择要发送的文件</translation>
    </message>
    <message>
      <source>Auto save chip ID to file "%1".</source>
      <translation>自动将芯片 ID 保存到文件 "%1"。</translation>
    </message>
    <message>
      <source>Can not write %1: %2</source>
      <translation>无法写入 %1: %2</translation>
    </message>
    <message>
      <source>The port is closed: nothing was sent.</source>
      <translation>端口未打开：没有发送任何内容。</translation>
    </message>
    <message>
      <source>Stopped: the receiver answered "%1" in place of "%2".</source>
      <translation>已停止：接收机应答了“%1”，而不是“%2”。</translation>
    </message>
    <message>
      <source>The port went away: %1 of %2 packages sent.</source>
      <translation>端口已断开：已发送 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>The port is closed: %1 of %2 packages sent.</source>
      <translation>端口已关闭：已发送 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>The port went away: at least %1 of %2 packages sent.</source>
      <translation>端口已断开：至少已发送 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>Send stopped: %1 of %2 packages sent.</source>
      <translation>发送已停止：已发送 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>Send finished: every package acknowledged by the receiver server.</source>
      <translation>发送完成：接收机服务器已确认收到全部数据包。</translation>
    </message>
    <message>
      <source>Send stopped: %1 of %2 packages sent, %3 acknowledged by the receiver server so far.</source>
      <translation>发送已停止：已发送 %1/%2 个数据包，接收机服务器目前已确认收到 %3 个。</translation>
    </message>
    <message>
      <source>No acknowledgement from the receiver.</source>
      <translation>接收机没有应答。</translation>
    </message>
    <message>
      <source>Connection to the receiver server closed: nothing was sent.</source>
      <translation>与接收机服务器的连接已关闭：没有发送任何内容。</translation>
    </message>
    <message>
      <source>Connection to the receiver server lost: nothing was sent.</source>
      <translation>与接收机服务器的连接已中断：没有发送任何内容。</translation>
    </message>
    <message>
      <source>The receiver server refused the connection: nothing was sent.</source>
      <translation>接收机服务器拒绝了连接：没有发送任何内容。</translation>
    </message>
    <message>
      <source>The receiver server's address was not found: nothing was sent.</source>
      <translation>找不到接收机服务器的地址：没有发送任何内容。</translation>
    </message>
    <message>
      <source>The receiver server could not be reached: nothing was sent.</source>
      <translation>无法连接到接收机服务器：没有发送任何内容。</translation>
    </message>
    <message>
      <source>Connecting to the receiver server: nothing was sent.</source>
      <translation>正在连接接收机服务器：没有发送任何内容。</translation>
    </message>
    <message>
      <source>Connection to the receiver server closed: %1 of %2 packages acknowledged by the server.</source>
      <translation>与接收机服务器的连接已关闭：服务器已确认收到 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>Connection to the receiver server lost: %1 of %2 packages acknowledged by the server.</source>
      <translation>与接收机服务器的连接已中断：服务器已确认收到 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>The receiver server refused the connection: %1 of %2 packages acknowledged by the server.</source>
      <translation>接收机服务器拒绝了连接：服务器已确认收到 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>The receiver server's address was not found: %1 of %2 packages acknowledged by the server.</source>
      <translation>找不到接收机服务器的地址：服务器已确认收到 %1/%2 个数据包。</translation>
    </message>
    <message>
      <source>The receiver server could not be reached: %1 of %2 packages acknowledged by the server.</source>
      <translation>无法连接到接收机服务器：服务器已确认收到 %1/%2 个数据包。</translation>
    </message>
      <message>
      <source>Connection to the receiver server closed before it acknowledged the command.</source>
      <translation>与接收机服务器的连接在服务器确认该命令前已关闭。</translation>
    </message>
    <message>
      <source>Connection to the receiver server lost before it acknowledged the command.</source>
      <translation>与接收机服务器的连接在服务器确认该命令前已中断。</translation>
    </message>
</context>
  <context>
    <name>ConsolePane</name>
    <message>
      <source>&amp;Copy</source>
      <translation>复制(&amp;C)</translation>
    </message>
    <message>
      <source>Select All</source>
      <translation>全选</translation>
    </message>
  </context>
  <context>
    <name>ConstellationFilter</name>
    <message>
      <source>GPS</source>
      <translation>GPS</translation>
    </message>
    <message>
      <source>BDS</source>
      <translation>北斗</translation>
    </message>
    <message>
      <source>GLN</source>
      <translation>格洛纳斯</translation>
    </message>
    <message>
      <source>GAL</source>
      <translation>伽利略</translation>
    </message>
    <message>
      <source>QZSS</source>
      <translation>QZSS</translation>
    </message>
    <message>
      <source>SBAS</source>
      <translation>SBAS</translation>
    </message>
    <message>
      <source>IRNSS</source>
      <translation>IRNSS</translation>
    </message>
  </context>
  <context>
    <name>ConstellationView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>Constellation View</source>
      <translation>星座视图</translation>
    </message>
    <message>
      <source>Capture view</source>
      <translation>截取视图</translation>
    </message>
    <message>
      <source>Simple mode</source>
      <translation>简洁模式</translation>
    </message>
    <message>
      <source>Clear CN0 samples</source>
      <translation>清除载噪比样本</translation>
    </message>
    <message>
      <source>Show track</source>
      <translation>显示轨迹</translation>
    </message>
    <message>
      <source>Clear SV tracks</source>
      <translation>清除卫星轨迹</translation>
    </message>
    <message>
      <source>Satellites filter</source>
      <translation>卫星过滤</translation>
    </message>
    <message>
      <source>Copy constellation image to clipboard</source>
      <translation>已复制星座图像到剪贴板</translation>
    </message>
  </context>
  <context>
    <name>CstmBdrtDlg</name>
    <message>
      <source>Custom Baudrate</source>
      <translation>自定义波特率</translation>
    </message>
    <message>
      <source>Baudrate:</source>
      <translation>波特率：</translation>
    </message>
    <message>
      <source>Clear Saved History</source>
      <translation>清除保存的历史记录</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Invalid Baudrate String</source>
      <translation>无效的波特率字符串</translation>
    </message>
  </context>
  <context>
    <name>DataView</name>
    <message>
      <source>Lat:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>UtcTime:</source>
      <translation>UTC时间:</translation>
    </message>
    <message>
      <source>PrRMS:</source>
      <translation>伪距RMS:</translation>
    </message>
    <message>
      <source>Long:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>UtcDate:</source>
      <translation>UTC日期:</translation>
    </message>
    <message>
      <source>StdLat:</source>
      <translation>纬度标准差:</translation>
    </message>
    <message>
      <source>Alt:</source>
      <translation>高度:</translation>
    </message>
    <message>
      <source>HDOP:</source>
      <translation>HDOP:</translation>
    </message>
    <message>
      <source>StdLon:</source>
      <translation>经度标准差:</translation>
    </message>
    <message>
      <source>Speed:</source>
      <translation>速度:</translation>
    </message>
    <message>
      <source>PDOP:</source>
      <translation>PDOP:</translation>
    </message>
    <message>
      <source>StdAlt:</source>
      <translation>高度标准差:</translation>
    </message>
    <message>
      <source>Bearing:</source>
      <translation>航向:</translation>
    </message>
    <message>
      <source>VDOP:</source>
      <translation>VDOP:</translation>
    </message>
    <message>
      <source>Yaw:</source>
      <translation>偏航:</translation>
    </message>
    <message>
      <source>Quality:</source>
      <translation>质量:</translation>
    </message>
    <message>
      <source>Fix mode:</source>
      <translation>定位模式:</translation>
    </message>
    <message>
      <source>SV U/V:</source>
      <translation>卫星 用/见:</translation>
    </message>
    <message>
      <source>Data View</source>
      <translation>数据视图</translation>
    </message>
    <message>
      <source>Clear C/N0 data</source>
      <translation>清除 C/N0 数据</translation>
    </message>
    <message>
      <source>Increase Row Height</source>
      <translation>增加行高</translation>
    </message>
    <message>
      <source>Decrease Row Height</source>
      <translation>减小行高</translation>
    </message>
    <message>
      <source>Satellites filter</source>
      <translation>卫星过滤</translation>
    </message>
    <message>
      <source>GPS</source>
      <translation>GPS</translation>
    </message>
    <message>
      <source>BDS</source>
      <translation>北斗</translation>
    </message>
    <message>
      <source>GLN</source>
      <translation>GLONASS</translation>
    </message>
    <message>
      <source>GAL</source>
      <translation>伽利略</translation>
    </message>
    <message>
      <source>QZSS</source>
      <translation>QZSS</translation>
    </message>
    <message>
      <source>SBAS</source>
      <translation>SBAS</translation>
    </message>
    <message>
      <source>IRNSS</source>
      <translation>IRNSS</translation>
    </message>
    <message>
      <source>Signal band</source>
      <translation>信号频段</translation>
    </message>
  </context>
  <context>
    <name>DebugView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Tab=2</source>
      <translation>制表符=2</translation>
    </message>
    <message>
      <source>Tab=4</source>
      <translation>制表符=4</translation>
    </message>
    <message>
      <source>Tab=8</source>
      <translation>制表符=8</translation>
    </message>
    <message>
      <source>Debug View</source>
      <translation>调试视图</translation>
    </message>
    <message>
      <source>Enable/Disable visual mode</source>
      <translation>打开/关闭可视模式</translation>
    </message>
    <message>
      <source>Special token in end line of navigation data</source>
      <translation>导航数据结束行中的特殊标记</translation>
    </message>
    <message>
      <source>Clear all text.</source>
      <translation>清除所有文本.</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
    <message>
      <source>Set textbox's font</source>
      <translation>设置文本框字体</translation>
    </message>
    <message>
      <source>Switch light/dark theme</source>
      <translation>切换浅色/深色主题</translation>
    </message>
  </context>
  <context>
    <name>FigureFrame</name>
    <message>
      <source>Export</source>
      <translation>导出</translation>
    </message>
    <message>
      <source>Export Plot</source>
      <translation>导出绘图</translation>
    </message>
    <message>
      <source>Error</source>
      <translation>错误</translation>
    </message>
    <message>
      <source>Can't export to path:</source>
      <translation>无法导出到路径:</translation>
    </message>
    <message>
      <source>Exporting...</source>
      <translation>正在导出...</translation>
    </message>
  </context>
  <context>
    <name>FigureOptDlg</name>
    <message>
      <source>FigureView Options</source>
      <translation>图形视图选项</translation>
    </message>
    <message>
      <source>Show/Hide</source>
      <translation>显示/隐藏</translation>
    </message>
    <message>
      <source>Plot Legend</source>
      <translation>绘图图例</translation>
    </message>
  </context>
  <context>
    <name>FigureView</name>
    <message>
      <source>Show/Hide statistics panel.</source>
      <translation>显示/隐藏统计面板。</translation>
    </message>
    <message>
      <source>Figure View</source>
      <translation>图形视图</translation>
    </message>
    <message>
      <source>Figure Settings</source>
      <translation>图形设置</translation>
    </message>
  </context>
  <context>
    <name>FixView</name>
    <message>
      <source>GNSS detail</source>
      <translation>GNSS 详情</translation>
    </message>
    <message>
      <source>Utctime:</source>
      <translation>UTC时间:</translation>
    </message>
    <message>
      <source>Latitude:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>Longitude:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>Altitude:</source>
      <translation>高度:</translation>
    </message>
    <message>
      <source>Quality:</source>
      <translation>质量:</translation>
    </message>
    <message>
      <source>HDOP:</source>
      <translation>HDOP:</translation>
    </message>
    <message>
      <source>SVInUse:</source>
      <translation>使用卫星数:</translation>
    </message>
    <message>
      <source>Speed:</source>
      <translation>速度:</translation>
    </message>
    <message>
      <source>StdLat:</source>
      <translation>纬度标准差:</translation>
    </message>
    <message>
      <source>StdLon:</source>
      <translation>经度标准差:</translation>
    </message>
    <message>
      <source>StdAlt:</source>
      <translation>高度标准差:</translation>
    </message>
    <message>
      <source>Mean</source>
      <translation>平均值</translation>
    </message>
    <message>
      <source>AvgLat:</source>
      <translation>平均纬度:</translation>
    </message>
    <message>
      <source>AvgLon:</source>
      <translation>平均经度:</translation>
    </message>
    <message>
      <source>AvgAlt:</source>
      <translation>平均高度:</translation>
    </message>
    <message>
      <source>Counter</source>
      <translation>计数</translation>
    </message>
    <message>
      <source>Statistics</source>
      <translation>统计</translation>
    </message>
    <message>
      <source>CEP(50%):</source>
      <translation>CEP(50%):</translation>
    </message>
    <message>
      <source>DRMS(65%):</source>
      <translation>DRMS(65%):</translation>
    </message>
    <message>
      <source>R95(95%):</source>
      <translation>R95(95%):</translation>
    </message>
    <message>
      <source>R100(100%):</source>
      <translation>R100(100%):</translation>
    </message>
    <message>
      <source>Calculate</source>
      <translation>计算</translation>
    </message>
    <message>
      <source>Fix View</source>
      <translation>定位视图</translation>
    </message>
    <message>
      <source>Edit center location</source>
      <translation>编辑中心位置</translation>
    </message>
    <message>
      <source>Remove all points</source>
      <translation>删除所有点</translation>
    </message>
    <message>
      <source>Capture view</source>
      <translation>截取视图</translation>
    </message>
    <message>
      <source>Show/Hide gizmo</source>
      <translation>显示/隐藏信息面板</translation>
    </message>
    <message>
      <source>Show legend</source>
      <translation>显示图例</translation>
    </message>
    <message>
      <source>Follow current point</source>
      <translation>跟随当前点</translation>
    </message>
    <message>
      <source>Zoom</source>
      <translation>缩放</translation>
    </message>
    <message>
      <source>ZoomIn</source>
      <translation>放大</translation>
    </message>
    <message>
      <source>ZoomOut</source>
      <translation>缩小</translation>
    </message>
    <message>
      <source>Points filter</source>
      <translation>点过滤</translation>
    </message>
    <message>
      <source>Automatic points</source>
      <translation>自主定位点</translation>
    </message>
    <message>
      <source>Differential points</source>
      <translation>差分定位点</translation>
    </message>
    <message>
      <source>PPS points</source>
      <translation>PPS 点</translation>
    </message>
    <message>
      <source>RTK fix points</source>
      <translation>RTK 固定解点</translation>
    </message>
    <message>
      <source>RTK float points</source>
      <translation>RTK 浮点解点</translation>
    </message>
    <message>
      <source>Estimated points</source>
      <translation>估算点</translation>
    </message>
    <message>
      <source>Other points</source>
      <translation>其他点</translation>
    </message>
    <message>
      <source>Total Count:</source>
      <translation>总数:</translation>
    </message>
    <message>
      <source>Reset</source>
      <translation>重置</translation>
    </message>
    <message>
      <source>Confirm</source>
      <translation>确认</translation>
    </message>
    <message>
      <source>Remove all points?</source>
      <translation>删除所有点？</translation>
    </message>
  </context>
  <context>
    <name>FlashRamView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Flash</source>
      <translation>Flash</translation>
    </message>
    <message>
      <source>RAM</source>
      <translation>RAM</translation>
    </message>
    <message>
      <source>Flash and RAM view</source>
      <translation>Flash和RAM视图</translation>
    </message>
  </context>
  <context>
    <name>GNAFigure</name>
    <message>
      <source>Frame</source>
      <translation>框架</translation>
    </message>
    <message>
      <source>time not understood in %1</source>
      <translation>%1 行时间无法识别</translation>
    </message>
    <message>
      <source>too few fields in %1</source>
      <translation>%1 行字段不足</translation>
    </message>
    <message>
      <source>%1 of %2 lines read: %3</source>
      <translation>已读取 %1/%2 行: %3</translation>
    </message>
    <message>
      <source>No header line: file not plotted</source>
      <translation>无表头行: 文件未绘图</translation>
    </message>
    <message>
      <source>No data lines: file not plotted</source>
      <translation>无数据行: 文件未绘图</translation>
    </message>
  </context>
  <context>
    <name>GNAView</name>
    <message>
      <source>GNA View</source>
      <translation>GNA 视图</translation>
    </message>
    <message>
      <source>Step1 - Analyze</source>
      <translation>步骤1 - 分析</translation>
    </message>
    <message>
      <source>Ext Program:</source>
      <translation>外部程序:</translation>
    </message>
    <message>
      <source>Output Dir:</source>
      <translation>输出目录:</translation>
    </message>
    <message>
      <source>Ref Point(LLA):</source>
      <translation>参考点(经纬高):</translation>
    </message>
    <message>
      <source>Input Files:</source>
      <translation>输入文件:</translation>
    </message>
    <message>
      <source>Add</source>
      <translation>添加</translation>
    </message>
    <message>
      <source>Remove</source>
      <translation>移除</translation>
    </message>
    <message>
      <source>Stdout:</source>
      <translation>标准输出:</translation>
    </message>
    <message>
      <source>Debug</source>
      <translation>调试</translation>
    </message>
    <message>
      <source>Execute</source>
      <translation>执行</translation>
    </message>
    <message>
      <source>Step2 - Plot</source>
      <translation>步骤2 - 绘图</translation>
    </message>
    <message>
      <source>Plot Dir:</source>
      <translation>绘图目录:</translation>
    </message>
    <message>
      <source>Plot</source>
      <translation>绘图</translation>
    </message>
    <message>
      <source>Expand/Collapse architecture.</source>
      <translation>展开/折叠结构。</translation>
    </message>
    <message>
      <source>Show/Hide statistics panel</source>
      <translation>显示/隐藏统计面板</translation>
    </message>
    <message>
      <source>Select Analyze Execution</source>
      <translation>选择分析程序</translation>
    </message>
    <message>
      <source>Add Input Files</source>
      <translation>添加输入文件</translation>
    </message>
    <message>
      <source>Select Output Dir</source>
      <translation>选择输出目录</translation>
    </message>
    <message>
      <source>Select Plot Dir</source>
      <translation>选择绘图目录</translation>
    </message>
  </context>
  <context>
    <name>GnssUpdateDialog</name>
    <message>
      <source>Abort</source>
      <translation>中止</translation>
    </message>
    <message>
      <source>Errors or warnings.</source>
      <translation>错误或警告。</translation>
    </message>
    <message>
      <source>Update gnss code</source>
      <translation>更新 GNSS 固件</translation>
    </message>
    <message>
      <source>Retry</source>
      <translation>重试</translation>
    </message>
    <message>
      <source>Exit</source>
      <translation>退出</translation>
    </message>
    <message>
      <source>Abort update</source>
      <translation>中止更新</translation>
    </message>
    <message>
      <source>The receiver's firmware will be incomplete, and the receiver may not start until an update runs to its end. Abort the update?</source>
      <translation>接收机的固件将不完整，在一次更新完整结束之前，接收机可能无法启动。要中止更新吗？</translation>
    </message>
  </context>
  <context>
    <name>GnssUpdater</name>
    <message>
      <source>Reboot device.</source>
      <translation>重启设备。</translation>
    </message>
    <message>
      <source>Begin update.</source>
      <translation>开始更新。</translation>
    </message>
    <message>
      <source>Enter update mode</source>
      <translation>进入更新模式</translation>
    </message>
    <message>
      <source>Update succeed!</source>
      <translation>更新成功！</translation>
    </message>
    <message>
      <source>Update failed.</source>
      <translation>更新失败。</translation>
    </message>
    <message>
      <source>Communication timeout.</source>
      <translation>通信超时。</translation>
    </message>
    <message>
      <source>Resend last message. %1/%2</source>
      <translation>重发上一条消息。%1/%2</translation>
    </message>
    <message>
      <source>Update baudrate ack error, ack=%1</source>
      <translation>更新波特率应答错误，ack=%1</translation>
    </message>
    <message>
      <source>Update options ack error, ack=%1</source>
      <translation>更新选项应答错误，ack=%1</translation>
    </message>
    <message>
      <source>Ubf package ack error, ack=%1</source>
      <translation>UBF 数据包应答错误，ack=%1</translation>
    </message>
    <message>
      <source>Transfer code data: %1/%2.</source>
      <translation>传输代码数据：%1/%2。</translation>
    </message>
    <message>
      <source>Waiting for code data check.</source>
      <translation>等待代码数据校验。</translation>
    </message>
    <message>
      <source>Code data check error, ack=%1</source>
      <translation>代码数据校验错误，ack=%1</translation>
    </message>
    <message>
      <source>Section done.</source>
      <translation>本段完成。</translation>
    </message>
  </context>
  <context>
    <name>HexView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Column:</source>
      <translation>列数:</translation>
    </message>
    <message>
      <source>4</source>
      <translation>4</translation>
    </message>
    <message>
      <source>8</source>
      <translation>8</translation>
    </message>
    <message>
      <source>16</source>
      <translation>16</translation>
    </message>
    <message>
      <source>32</source>
      <translation>32</translation>
    </message>
    <message>
      <source>Hex View</source>
      <translation>十六进制视图</translation>
    </message>
    <message>
      <source>Clear all binary text</source>
      <translation>清除所有二进制文本</translation>
    </message>
    <message>
      <source>Turn on/off timestamp</source>
      <translation>打开/关闭时间戳</translation>
    </message>
    <message>
      <source>Switch detail/raw mode</source>
      <translation>切换详细/原始模式</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
  </context>
  <context>
    <name>IFChartView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>Only enlarge the axes.</source>
      <translation>坐标轴只放大不缩小。</translation>
    </message>
    <message>
      <source>Histogram</source>
      <translation>直方图</translation>
    </message>
    <message>
      <source>Filter:</source>
      <translation>滤波:</translation>
    </message>
    <message>
      <source>Value = old * (1.0 - filter) + new * filter</source>
      <translation>数值 = 旧值 * (1.0 - 滤波) + 新值 * 滤波</translation>
    </message>
    <message>
      <source>Spectrum</source>
      <translation>频谱</translation>
    </message>
    <message>
      <source>IF Chart View</source>
      <translation>中频图视图</translation>
    </message>
  </context>
  <context>
    <name>K2RnxDlg</name>
    <message>
      <source>Program:</source>
      <translation>程序:</translation>
    </message>
    <message>
      <source>Input:</source>
      <translation>输入:</translation>
    </message>
    <message>
      <source>Output:</source>
      <translation>输出:</translation>
    </message>
    <message>
      <source>Runby:</source>
      <translation>运行者:</translation>
    </message>
    <message>
      <source>Agency:</source>
      <translation>机构:</translation>
    </message>
    <message>
      <source>Observer:</source>
      <translation>观测者:</translation>
    </message>
    <message>
      <source>Interval:</source>
      <translation>间隔:</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>关闭</translation>
    </message>
    <message>
      <source>Create</source>
      <translation>创建</translation>
    </message>
    <message>
      <source>Create RINEX</source>
      <translation>创建 RINEX</translation>
    </message>
    <message>
      <source>Select Program</source>
      <translation>选择程序</translation>
    </message>
    <message>
      <source>Restore Default</source>
      <translation>恢复默认</translation>
    </message>
    <message>
      <source>The converter crashed: signal %1.</source>
      <translation>转换程序崩溃: 信号 %1。</translation>
    </message>
    <message>
      <source>Can not start %1: %2</source>
      <translation>无法启动 %1: %2</translation>
    </message>
    <message>
      <source>Converter error: %1</source>
      <translation>转换程序错误: %1</translation>
    </message>
  </context>
  <context>
    <name>KorvaUpdater</name>
    <message>
      <source>Select chip: %1.</source>
      <translation>选择芯片：%1。</translation>
    </message>
    <message>
      <source>Chip select NACK.</source>
      <translation>芯片选择被拒绝（NACK）。</translation>
    </message>
    <message>
      <source>Reboot failed.</source>
      <translation>重启失败。</translation>
    </message>
  </context>
  <context>
    <name>LinkNotTakingNote</name>
    <message>
      <source>The receiver server is not taking data.</source>
      <translation>接收机服务器没有在接收数据。</translation>
    </message>
  </context>
  <context>
    <name>MainWindow</name>
    <message>
      <source>MainWindow</source>
      <translation>主窗口</translation>
    </message>
    <message>
      <source>Select NMEA view</source>
      <translation>选择 NMEA 视图</translation>
    </message>
    <message>
      <source>NMEA</source>
      <translation>NMEA</translation>
    </message>
    <message>
      <source>Select hex view</source>
      <translation>选择十六进制视图</translation>
    </message>
    <message>
      <source>Hex</source>
      <translation>十六进制</translation>
    </message>
    <message>
      <source>Select basic view</source>
      <translation>选择基本视图</translation>
    </message>
    <message>
      <source>Basic</source>
      <translation>基本</translation>
    </message>
    <message>
      <source>Select fix view</source>
      <translation>选择定位视图</translation>
    </message>
    <message>
      <source>Fix</source>
      <translation>定位</translation>
    </message>
    <message>
      <source>Select CN0 view</source>
      <translation>选择载噪比视图</translation>
    </message>
    <message>
      <source>CN0</source>
      <translation>载噪比</translation>
    </message>
    <message>
      <source>Select constellation view</source>
      <translation>选择星座视图</translation>
    </message>
    <message>
      <source>Constellation</source>
      <translation>星座</translation>
    </message>
    <message>
      <source>Select configuration view</source>
      <translation>选择配置视图</translation>
    </message>
    <message>
      <source>Configuration</source>
      <translation>配置</translation>
    </message>
    <message>
      <source>Select data view</source>
      <translation>选择数据视图</translation>
    </message>
    <message>
      <source>Data</source>
      <translation>数据</translation>
    </message>
    <message>
      <source>Select message view</source>
      <translation>选择消息视图</translation>
    </message>
    <message>
      <source>Message</source>
      <translation>消息</translation>
    </message>
    <message>
      <source>Select AGNSS view</source>
      <translation>选择 AGNSS 视图</translation>
    </message>
    <message>
      <source>AGNSS</source>
      <translation>AGNSS</translation>
    </message>
    <message>
      <source>Select tessel view</source>
      <translation>选择航向视图</translation>
    </message>
    <message>
      <source>Tessel</source>
      <translation>航向</translation>
    </message>
    <message>
      <source>Select debug view</source>
      <translation>选择调试视图</translation>
    </message>
    <message>
      <source>Debug</source>
      <translation>调试</translation>
    </message>
    <message>
      <source>Select reboot test view</source>
      <translation>选择重启测试视图</translation>
    </message>
    <message>
      <source>RebootTest</source>
      <translation>重启测试</translation>
    </message>
    <message>
      <source>Select 1pps test view</source>
      <translation>选择 1PPS 测试视图</translation>
    </message>
    <message>
      <source>1PPSTest</source>
      <translation>1PPS 测试</translation>
    </message>
    <message>
      <source>Select package view</source>
      <translation>选择数据包视图</translation>
    </message>
    <message>
      <source>Package</source>
      <translation>数据包</translation>
    </message>
    <message>
      <source>Select FlashRam view</source>
      <translation>选择 Flash/RAM 视图</translation>
    </message>
    <message>
      <source>Flash&amp;&amp;RAM</source>
      <translation>Flash&amp;&amp;RAM</translation>
    </message>
    <message>
      <source>Select ChipTestData view</source>
      <translation>选择芯片测试数据视图</translation>
    </message>
    <message>
      <source>ChipTestData</source>
      <translation>芯片测试数据</translation>
    </message>
    <message>
      <source>Select NTRIP view</source>
      <translation>选择 NTRIP 视图</translation>
    </message>
    <message>
      <source>NtripView</source>
      <translation>NTRIP 视图</translation>
    </message>
    <message>
      <source>Select IF chart view</source>
      <translation>选择中频图表视图</translation>
    </message>
    <message>
      <source>IFChartView</source>
      <translation>中频图表视图</translation>
    </message>
    <message>
      <source>Select plots view</source>
      <translation>选择曲线视图</translation>
    </message>
    <message>
      <source>PlotsView</source>
      <translation>曲线视图</translation>
    </message>
    <message>
      <source>Select figure view</source>
      <translation>选择图形视图</translation>
    </message>
    <message>
      <source>FigureView</source>
      <translation>图形视图</translation>
    </message>
    <message>
      <source>Select GNA view</source>
      <translation>选择 GNA 视图</translation>
    </message>
    <message>
      <source>GNAView</source>
      <translation>GNA 视图</translation>
    </message>
    <message>
      <source>Select CFG-RF view</source>
      <translation>选择 CFG-RF 视图</translation>
    </message>
    <message>
      <source>Select serial port</source>
      <translation>选择串口</translation>
    </message>
    <message>
      <source>Select baudrate</source>
      <translation>选择波特率</translation>
    </message>
    <message>
      <source>Save data from serialport to file</source>
      <translation>将串口数据保存到文件</translation>
    </message>
    <message>
      <source>Replay</source>
      <translation>回放</translation>
    </message>
    <message>
      <source>Maximum</source>
      <translation>最快</translation>
    </message>
    <message>
      <source>Slide replay progress</source>
      <translation>拖动回放进度</translation>
    </message>
    <message>
      <source>Replay progress</source>
      <translation>回放进度</translation>
    </message>
    <message>
      <source>Pause</source>
      <translation>暂停</translation>
    </message>
    <message>
      <source>Setup receiver server</source>
      <translation>设置接收机服务器</translation>
    </message>
    <message>
      <source>Tile views</source>
      <translation>平铺视图</translation>
    </message>
    <message>
      <source>Reboot receiver.</source>
      <translation>重启接收机。</translation>
    </message>
    <message>
      <source>Hot boot</source>
      <translation>热启动</translation>
    </message>
    <message>
      <source>Warm boot</source>
      <translation>温启动</translation>
    </message>
    <message>
      <source>Cold boot</source>
      <translation>冷启动</translation>
    </message>
    <message>
      <source>Factory boot</source>
      <translation>出厂启动</translation>
    </message>
    <message>
      <source>Export navigation data to pathlines</source>
      <translation>导出导航数据到 Pathline</translation>
    </message>
    <message>
      <source>&amp;Serialport</source>
      <translation>串口(&amp;S)</translation>
    </message>
    <message>
      <source>&amp;Port name</source>
      <translation>端口名(&amp;P)</translation>
    </message>
    <message>
      <source>&amp;Baudrate</source>
      <translation>波特率(&amp;B)</translation>
    </message>
    <message>
      <source>&amp;Save</source>
      <translation>保存(&amp;S)</translation>
    </message>
    <message>
      <source>Show Savefile</source>
      <translation>显示保存文件</translation>
    </message>
    <message>
      <source>Show savefile in Explorer</source>
      <translation>在资源管理器中显示保存文件</translation>
    </message>
    <message>
      <source>Set &amp;Tag</source>
      <translation>设置标签(&amp;T)</translation>
    </message>
    <message>
      <source>E&amp;xit</source>
      <translation>退出(&amp;X)</translation>
    </message>
    <message>
      <source>Ctrl+Q</source>
      <translation>Ctrl+Q</translation>
    </message>
    <message>
      <source>Exit application</source>
      <translation>退出应用程序</translation>
    </message>
    <message>
      <source>&amp;Replay</source>
      <translation>回放(&amp;R)</translation>
    </message>
    <message>
      <source>&amp;Speed</source>
      <translation>速度(&amp;S)</translation>
    </message>
    <message>
      <source>See&amp;k</source>
      <translation>定位(&amp;K)</translation>
    </message>
    <message>
      <source>Seek replay file.</source>
      <translation>在回放文件中定位。</translation>
    </message>
    <message>
      <source>Echo to serialport</source>
      <translation>回送到串口</translation>
    </message>
    <message>
      <source>&amp;Play</source>
      <translation>播放(&amp;P)</translation>
    </message>
    <message>
      <source>Paus&amp;e</source>
      <translation>暂停(&amp;E)</translation>
    </message>
    <message>
      <source>Space</source>
      <translation>Space</translation>
    </message>
    <message>
      <source>&amp;Network</source>
      <translation>网络(&amp;N)</translation>
    </message>
    <message>
      <source>Receiver server</source>
      <translation>接收机服务器</translation>
    </message>
    <message>
      <source>&amp;View</source>
      <translation>视图(&amp;V)</translation>
    </message>
    <message>
      <source>Image capture</source>
      <translation>截取图像</translation>
    </message>
    <message>
      <source>Ctrl+G</source>
      <translation>Ctrl+G</translation>
    </message>
    <message>
      <source>Close All Views</source>
      <translation>关闭所有视图</translation>
    </message>
    <message>
      <source>&amp;Tools</source>
      <translation>工具(&amp;T)</translation>
    </message>
    <message>
      <source>NMEA to KML</source>
      <translation>NMEA 转 KML</translation>
    </message>
    <message>
      <source>Update GNSS code</source>
      <translation>更新 GNSS 固件</translation>
    </message>
    <message>
      <source>Update Korva code</source>
      <translation>更新 Korva 固件</translation>
    </message>
    <message>
      <source>Make UBF</source>
      <translation>制作 UBF</translation>
    </message>
    <message>
      <source>RINEX</source>
      <translation>RINEX</translation>
    </message>
    <message>
      <source>&amp;Help</source>
      <translation>帮助(&amp;H)</translation>
    </message>
    <message>
      <source>User manual</source>
      <translation>用户手册</translation>
    </message>
    <message>
      <source>F1</source>
      <translation>F1</translation>
    </message>
    <message>
      <source>Open user guide: %1</source>
      <translation>打开用户手册：%1</translation>
    </message>
    <message>
      <source>Can not find user guide </source>
      <translation>找不到用户手册 </translation>
    </message>
    <message>
      <source>Protocol document</source>
      <translation>协议文档</translation>
    </message>
    <message>
      <source>F2</source>
      <translation>F2</translation>
    </message>
    <message>
      <source>Open document: %1</source>
      <translation>打开文档：%1</translation>
    </message>
    <message>
      <source>Can not find document </source>
      <translation>找不到文档 </translation>
    </message>
    <message>
      <source>Language</source>
      <translation>语言</translation>
    </message>
    <message>
      <source>English</source>
      <translation>English</translation>
    </message>
    <message>
      <source>Chinese</source>
      <translation>中文</translation>
    </message>
    <message>
      <source>Theme</source>
      <translation>主题</translation>
    </message>
    <message>
      <source>Fonts</source>
      <translation>字体</translation>
    </message>
    <message>
      <source>Check NMEA</source>
      <translation>校验 NMEA</translation>
    </message>
    <message>
      <source>About Orbalyx3...</source>
      <translation>关于 Orbalyx3...</translation>
    </message>
    <message>
      <source>No savefile</source>
      <translation>无保存文件</translation>
    </message>
    <message>
      <source>No replay</source>
      <translation>无回放</translation>
    </message>
    <message>
      <source>No connection</source>
      <translation>无连接</translation>
    </message>
    <message>
      <source>Connecting to %1</source>
      <translation>正在连接 %1</translation>
    </message>
    <message>
      <source>Copy application image to clipboard</source>
      <translation>已将应用程序图像复制到剪贴板</translation>
    </message>
    <message>
      <source>Restart required</source>
      <translation>需要重启</translation>
    </message>
    <message>
      <source>Theme change will take effect after a restart of Orbalyx3.</source>
      <translation>主题更改将在重启 Orbalyx3 后生效。</translation>
    </message>
    <message>
      <source>Font change will take effect after a restart of Orbalyx3.</source>
      <translation>字体更改将在重启 Orbalyx3 后生效。</translation>
    </message>
    <message>
      <source>The language change will take effect after a restart of Orbalyx3</source>
      <translation>语言更改将在重启 Orbalyx3 后生效</translation>
    </message>
    <message>
      <source>Open</source>
      <translation>打开</translation>
    </message>
    <message>
      <source>Illegal replay file size(%1bytes).</source>
      <translation>回放文件大小非法(%1字节)。</translation>
    </message>
    <message>
      <source>Please stop the current replay.</source>
      <translation>请先停止当前回放。</translation>
    </message>
    <message>
      <source>Custom Baudrate</source>
      <translation>自定义波特率</translation>
    </message>
    <message>
      <source>Can not open serialport: %1</source>
      <translation>无法打开串口：%1</translation>
    </message>
    <message>
      <source>Ctrl+S</source>
      <translation>Ctrl+S</translation>
    </message>
    <message>
      <source>&amp;Stop save</source>
      <translation>停止保存(&amp;S)</translation>
    </message>
    <message>
      <source>Sto&amp;p</source>
      <translation>停止(&amp;P)</translation>
    </message>
    <message>
      <source>R&amp;esume</source>
      <translation>继续(&amp;E)</translation>
    </message>
    <message>
      <source>Save as</source>
      <translation>另存为</translation>
    </message>
    <message>
      <source>Text files (*.txt);;All files(*.*)</source>
      <translation>文本文件 (*.txt);;所有文件(*.*)</translation>
    </message>
    <message>
      <source>Recording stopped, can not write %1: %2</source>
      <translation>记录已停止，无法写入 %1：%2</translation>
    </message>
    <message>
      <source>Can not show the folder %1: %2</source>
      <translation>无法显示文件夹 %1：%2</translation>
    </message>
    <message>
      <source>No savefile chosen yet: start a recording first</source>
      <translation>尚未选择保存文件：请先开始记录</translation>
    </message>
    <message>
      <source>no program is set up to open folders</source>
      <translation>没有设置用于打开文件夹的程序</translation>
    </message>
    <message>
      <source>Another firmware update is still running.</source>
      <translation>另一个固件更新仍在进行。</translation>
    </message>
    <message>
      <source>A firmware update needs the open serial port.</source>
      <translation>固件更新需要先打开串口。</translation>
    </message>
    <message>
      <source>No firmware update during a replay.</source>
      <translation>回放期间不能更新固件。</translation>
    </message>
    <message>
      <source>No firmware update while Pause is down.</source>
      <translation>暂停期间不能更新固件。</translation>
    </message>
    <message>
      <source>Firmware update</source>
      <translation>固件更新</translation>
    </message>
    <message>
      <source>%1 can not be used for an update.
%2</source>
      <translation>%1 不能用于更新。
%2</translation>
    </message>
    <message>
      <source>The serial port has closed.</source>
      <translation>串口已关闭。</translation>
    </message>
    <message>
      <source>Update Korva</source>
      <translation>更新 Korva</translation>
    </message>
    <message>
      <source>WN Roll Over Test</source>
      <translation>周数翻转测试</translation>
    </message>
    <message>
      <source>Seeking %1...</source>
      <translation>正在查找 %1...</translation>
    </message>
    <message>
      <source>Status log: %1</source>
      <translation>状态日志: %1</translation>
    </message>
    <message>
      <source>Select gnss code file</source>
      <translation>选择 GNSS 固件文件</translation>
    </message>
    <message>
      <source>Select Korva code file</source>
      <translation>选择 Korva 固件文件</translation>
    </message>
    <message>
      <source>Status log off: %1</source>
      <translation>状态日志已关闭: %1</translation>
    </message>
    <message>
      <source>Port closed: update data not sent.</source>
      <translation>端口已关闭: 升级数据未发送。</translation>
    </message>
    <message>
      <source>the port is in use by another program</source>
      <translation>端口正被其他程序占用</translation>
    </message>
    <message>
      <source>Serial port</source>
      <translation>串口</translation>
    </message>
    <message>
      <source>Serial port resource error.</source>
      <translation>串口资源错误。</translation>
    </message>
    <message>
      <source>Connection refused by the receiver server %1.</source>
      <translation>连接被拒绝：接收机服务器 %1。</translation>
    </message>
    <message>
      <source>Receiver server not found: %1.</source>
      <translation>找不到接收机服务器：%1。</translation>
    </message>
    <message>
      <source>Receiver server unreachable: %1.</source>
      <translation>无法到达接收机服务器：%1。</translation>
    </message>
    <message>
      <source>Connection closed by the receiver server %1.</source>
      <translation>连接被关闭：接收机服务器 %1。</translation>
    </message>
    <message>
      <source>Connection lost to the receiver server %1.</source>
      <translation>连接中断：接收机服务器 %1。</translation>
    </message>
    <message>
      <source>Receiver server not taking data: %1.</source>
      <translation>接收机服务器不再接收数据：%1。</translation>
    </message>
    <message>
      <source>Echo: the replay goes at the pace of %1 at %2 baud.</source>
      <translation>回送：回放按 %1（%2 波特）线路的速度进行。</translation>
    </message>
    <message>
      <source>Echo: the replay goes at the pace the receiver server takes it.</source>
      <translation>回送：回放按接收机服务器接收数据的速度进行。</translation>
    </message>
  </context>
  <context>
    <name>MakeUBFDlg</name>
    <message>
      <source>Make UBF</source>
      <translation>制作 UBF</translation>
    </message>
    <message>
      <source>Select Files</source>
      <translation>选择文件</translation>
    </message>
    <message>
      <source>Overwrite Warning</source>
      <translation>覆盖警告</translation>
    </message>
    <message>
      <source>Overwrite %1?</source>
      <translation>覆盖 %1？</translation>
    </message>
  </context>
  <context>
    <name>MemWidget</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Address(0x):</source>
      <translation>地址(0x):</translation>
    </message>
    <message>
      <source>00000000</source>
      <translation>00000000</translation>
    </message>
    <message>
      <source>Size(KB):</source>
      <translation>大小(KB):</translation>
    </message>
    <message>
      <source>Contents(0x):</source>
      <translation>内容(0x):</translation>
    </message>
    <message>
      <source>Query</source>
      <translation>查询</translation>
    </message>
    <message>
      <source>Export</source>
      <translation>导出</translation>
    </message>
    <message>
      <source>Select save file</source>
      <translation>选择保存文件</translation>
    </message>
  </context>
  <context>
    <name>MessageView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>BANNER</source>
      <translation>标题</translation>
    </message>
    <message>
      <source>Nmea messages</source>
      <translation>NMEA 消息</translation>
    </message>
    <message>
      <source>GSA messages</source>
      <translation>GSA 消息</translation>
    </message>
    <message>
      <source>GSV messages</source>
      <translation>GSV 消息</translation>
    </message>
    <message>
      <source>NAV messages</source>
      <translation>NAV 消息</translation>
    </message>
    <message>
      <source>[Almanac,Ephemeris]: 0-Unavailable, 1-Unhealthy, 2-Out of date, 3-Valid</source>
      <translation>[历书,星历]: 0-不可用, 1-不健康, 2-过期, 3-有效</translation>
    </message>
    <message>
      <source>NAV2 Messages</source>
      <translation>NAV2 消息</translation>
    </message>
    <message>
      <source>TIM messages</source>
      <translation>TIM 消息</translation>
    </message>
    <message>
      <source>RXM messages</source>
      <translation>RXM 消息</translation>
    </message>
    <message>
      <source>ACK messages</source>
      <translation>ACK 消息</translation>
    </message>
    <message>
      <source>MSG messages</source>
      <translation>MSG 消息</translation>
    </message>
    <message>
      <source>Mon messages</source>
      <translation>MON 消息</translation>
    </message>
    <message>
      <source>AID messages</source>
      <translation>AID 消息</translation>
    </message>
    <message>
      <source>Coming soon</source>
      <translation>即将推出</translation>
    </message>
    <message>
      <source>Indicator of ACK or NACK</source>
      <translation>ACK 或 NACK 指示</translation>
    </message>
    <message>
      <source>Message View</source>
      <translation>消息视图</translation>
    </message>
    <message>
      <source>GPS satellites. Left-0, Right-1.</source>
      <translation>GPS 卫星。左-0，右-1。</translation>
    </message>
    <message>
      <source>BDS satellites. Left-0, Right-1.</source>
      <translation>北斗卫星。左-0，右-1。</translation>
    </message>
    <message>
      <source>Turn on</source>
      <translation>打开</translation>
    </message>
    <message>
      <source>Turn off</source>
      <translation>关闭</translation>
    </message>
    <message>
      <source>Single shot</source>
      <translation>单次输出</translation>
    </message>
    <message>
      <source>Convert from 'WN' and 'Tow', NOT include leap seconds.</source>
      <translation>由“WN”和“Tow”换算，不含闰秒。</translation>
    </message>
  </context>
  <context>
    <name>NMEAtoKMLDialog</name>
    <message>
      <source>NMEA to KML</source>
      <translation>NMEA 转 KML</translation>
    </message>
    <message>
      <source>Include SV</source>
      <translation>包含卫星</translation>
    </message>
    <message>
      <source>SV Type:</source>
      <translation>卫星格式：</translation>
    </message>
    <message>
      <source>Ascii format, make kml file very lightweight.</source>
      <translation>纯文本格式，生成的 KML 文件非常小。</translation>
    </message>
    <message>
      <source>ascii</source>
      <translation>纯文本</translation>
    </message>
    <message>
      <source>Nice graphics, but will create a large kml file.</source>
      <translation>图形美观，但生成的 KML 文件较大。</translation>
    </message>
    <message>
      <source>html</source>
      <translation>HTML</translation>
    </message>
    <message>
      <source>Include error from GST</source>
      <translation>包含 GST 给出的误差</translation>
    </message>
    <message>
      <source>Include error</source>
      <translation>包含误差</translation>
    </message>
    <message>
      <source>Add NMEA files</source>
      <translation>添加 NMEA 文件</translation>
    </message>
    <message>
      <source>Auto open KML</source>
      <translation>自动打开 KML</translation>
    </message>
    <message>
      <source>Icon Type:</source>
      <translation>图标类型：</translation>
    </message>
    <message>
      <source>Google</source>
      <translation>谷歌</translation>
    </message>
    <message>
      <source>Local</source>
      <translation>本地</translation>
    </message>
    <message>
      <source>Highlight fix quality with different colors.</source>
      <translation>用不同颜色区分定位质量。</translation>
    </message>
    <message>
      <source>Color As Quality</source>
      <translation>按质量着色</translation>
    </message>
    <message>
      <source>Create</source>
      <translation>生成</translation>
    </message>
    <message>
      <source>Color</source>
      <translation>颜色</translation>
    </message>
    <message>
      <source>Tag</source>
      <translation>标签</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>名称</translation>
    </message>
    <message>
      <source>Prog</source>
      <translation>进度</translation>
    </message>
    <message>
      <source>Auto open KML in GoogleEarth afterwards.</source>
      <translation>完成后在 Google Earth 中自动打开 KML。</translation>
    </message>
    <message>
      <source>Include satellites data.
Enable this will increase filesize of KML.</source>
      <translation>包含卫星数据。
启用后 KML 文件会变大。</translation>
    </message>
    <message>
      <source>Add NMEA files to convert.</source>
      <translation>添加要转换的 NMEA 文件。</translation>
    </message>
    <message>
      <source>Clear NMEA files in table.</source>
      <translation>清空表格中的 NMEA 文件。</translation>
    </message>
    <message>
      <source>Create KML from NMEA</source>
      <translation>由 NMEA 生成 KML</translation>
    </message>
    <message>
      <source>Can't open nmea:%1</source>
      <translation>无法打开 NMEA：%1</translation>
    </message>
    <message>
      <source>Can not write KML file.</source>
      <translation>无法写入 KML 文件。</translation>
    </message>
    <message>
      <source>Question</source>
      <translation>询问</translation>
    </message>
    <message>
      <source>KML file is already exists, override it?</source>
      <translation>KML 文件已存在，是否覆盖？</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>停止</translation>
    </message>
  </context>
  <context>
    <name>NetworkDlg</name>
    <message>
      <source>Address:</source>
      <translation>地址：</translation>
    </message>
    <message>
      <source>Port:</source>
      <translation>端口：</translation>
    </message>
    <message>
      <source>Server Settings</source>
      <translation>服务器设置</translation>
    </message>
  </context>
  <context>
    <name>NmeaView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Messages</source>
      <translation>消息</translation>
    </message>
    <message>
      <source>Turn on/off timestamp.</source>
      <translation>打开/关闭时间戳.</translation>
    </message>
    <message>
      <source>Turn ON/OFF message length.</source>
      <translation>打开/关闭消息长度.</translation>
    </message>
    <message>
      <source>Show/Hide Keobin Message.</source>
      <translation>显示/隐藏KEOBIN消息.</translation>
    </message>
    <message>
      <source>Clear all NMEA text.</source>
      <translation>清除所有NMEA文本.</translation>
    </message>
    <message>
      <source>En/Disable filter</source>
      <translation>打开/关闭过滤功能</translation>
    </message>
    <message>
      <source>Filter expression, e.g: GGA|GSA|GSV.</source>
      <translation>过滤表达式, 例如: GGA|GSA|GSV.</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
    <message>
      <source>Errors</source>
      <translation>错误</translation>
    </message>
    <message>
      <source>Clear</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Nmea View</source>
      <translation>NMEA视图</translation>
    </message>
  </context>
  <context>
    <name>NtripView</name>
    <message>
      <source>Server:</source>
      <translation>服务器:</translation>
    </message>
    <message>
      <source>User:</source>
      <translation>用户:</translation>
    </message>
    <message>
      <source>Save</source>
      <translation>保存</translation>
    </message>
    <message>
      <source>Password:</source>
      <translation>密码:</translation>
    </message>
    <message>
      <source>Profiles</source>
      <translation>配置</translation>
    </message>
    <message>
      <source>Mount Point:</source>
      <translation>挂载点:</translation>
    </message>
    <message>
      <source>Get Mount Point</source>
      <translation>获取挂载点</translation>
    </message>
    <message>
      <source>Location Ploy:</source>
      <translation>位置上报策略:</translation>
    </message>
    <message>
      <source>Report mocked GGA with fixed lat,lon</source>
      <translation>以固定经纬度上报模拟 GGA</translation>
    </message>
    <message>
      <source>Report realtime GGA regularly</source>
      <translation>定时上报实时 GGA</translation>
    </message>
    <message>
      <source>Report realtime GGA when location changed</source>
      <translation>位置变化时上报实时 GGA</translation>
    </message>
    <message>
      <source>Get RTCM</source>
      <translation>获取 RTCM</translation>
    </message>
    <message>
      <source>Lat:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>Long:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>Keep Connection</source>
      <translation>保持连接</translation>
    </message>
    <message>
      <source>s</source>
      <translation>秒</translation>
    </message>
    <message>
      <source>m</source>
      <translation>米</translation>
    </message>
    <message>
      <source>Save Data:</source>
      <translation>保存数据:</translation>
    </message>
    <message>
      <source>Auto Save</source>
      <translation>自动保存</translation>
    </message>
    <message>
      <source>RTCM Transmit:</source>
      <translation>RTCM 转发:</translation>
    </message>
    <message>
      <source>Become a Provider</source>
      <translation>成为提供者</translation>
    </message>
    <message>
      <source>Provide RTCM for other Orbalyx3-Consumers.</source>
      <translation>为其他 Orbalyx3 消费者提供 RTCM。</translation>
    </message>
    <message>
      <source>Become a Consumer</source>
      <translation>成为消费者</translation>
    </message>
    <message>
      <source>Connect to Orbalyx3-Provider to get RTCM.</source>
      <translation>连接 Orbalyx3 提供者以获取 RTCM。</translation>
    </message>
    <message>
      <source>NTRIP View</source>
      <translation>NTRIP 视图</translation>
    </message>
    <message>
      <source>Select RTCM save file.</source>
      <translation>选择 RTCM 保存文件。</translation>
    </message>
    <message>
      <source>All files(*.*)</source>
      <translation>所有文件(*.*)</translation>
    </message>
    <message>
      <source>Open Save Folder</source>
      <translation>打开保存文件夹</translation>
    </message>
    <message>
      <source>Open Save File</source>
      <translation>打开保存文件</translation>
    </message>
    <message>
      <source>Remove profiles</source>
      <translation>删除全部配置</translation>
    </message>
    <message>
      <source>Port too slow for the corrections: %1 frames dropped.</source>
      <translation>串口速率低于改正数据流：已丢弃 %1 帧。</translation>
    </message>
    <message>
      <source>Link to the receiver server too slow for the corrections: %1 frames dropped before the server acknowledged them.</source>
      <translation>到接收机服务器的链路速率低于改正数据流：%1 帧在服务器确认收到前已丢弃。</translation>
    </message>
    <message>
      <source>Link to the receiver server too slow for the corrections: %1 frames dropped before the server acknowledged them. The receiver server holds corrections it has not read.</source>
      <translation>到接收机服务器的链路速率低于改正数据流：%1 帧在服务器确认收到前已丢弃。接收机服务器中积压着尚未读取的改正数据。</translation>
    </message>
    <message>
      <source>No data from the caster for %1 s: no corrections.</source>
      <translation>播发服务器已 %1 秒无数据：无改正数据。</translation>
    </message>
    <message>
      <source>Port closed: corrections not delivered.</source>
      <translation>串口已关闭：改正数据未送达。</translation>
    </message>
    <message>
      <source>Connection to the receiver server closed: corrections not delivered.</source>
      <translation>与接收机服务器的连接已关闭：改正数据未送达。</translation>
    </message>
    <message>
      <source>Connection to the receiver server lost: corrections not delivered.</source>
      <translation>与接收机服务器的连接已中断：改正数据未送达。</translation>
    </message>
    <message>
      <source>The receiver server refused the connection: corrections not delivered.</source>
      <translation>接收机服务器拒绝了连接：改正数据未送达。</translation>
    </message>
    <message>
      <source>The receiver server's address was not found: corrections not delivered.</source>
      <translation>找不到接收机服务器的地址：改正数据未送达。</translation>
    </message>
    <message>
      <source>The receiver server could not be reached: corrections not delivered.</source>
      <translation>无法连接到接收机服务器：改正数据未送达。</translation>
    </message>
    <message>
      <source>Connecting to the receiver server: corrections not delivered.</source>
      <translation>正在连接接收机服务器：改正数据未送达。</translation>
    </message>
  </context>
  <context>
    <name>PPSTestView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>Plot:</source>
      <translation>曲线:</translation>
    </message>
    <message>
      <source>Max:</source>
      <translation>最大:</translation>
    </message>
    <message>
      <source>K</source>
      <translation>K</translation>
    </message>
    <message>
      <source>Statistics:</source>
      <translation>统计:</translation>
    </message>
    <message>
      <source>1PPS Test View</source>
      <translation>1PPS 测试视图</translation>
    </message>
    <message>
      <source>Reset all pps test data.</source>
      <translation>清除全部 PPS 测试数据。</translation>
    </message>
    <message>
      <source>Auto scale axes.</source>
      <translation>自动缩放坐标轴。</translation>
    </message>
    <message>
      <source>Count</source>
      <translation>个数</translation>
    </message>
    <message>
      <source>Min</source>
      <translation>最小</translation>
    </message>
    <message>
      <source>Max</source>
      <translation>最大</translation>
    </message>
    <message>
      <source>Avg</source>
      <translation>平均</translation>
    </message>
    <message>
      <source>Std</source>
      <translation>标准差</translation>
    </message>
    <message>
      <source>Set plot name</source>
      <translation>设置曲线名称</translation>
    </message>
    <message>
      <source>New graph name:</source>
      <translation>新曲线名称:</translation>
    </message>
  </context>
  <context>
    <name>PackageView</name>
    <message>
      <source>Form</source>
      <translation>窗口</translation>
    </message>
    <message>
      <source>Package View</source>
      <translation>数据包视图</translation>
    </message>
    <message>
      <source>Time</source>
      <translation>时间戳</translation>
    </message>
    <message>
      <source>Name</source>
      <translation>名称</translation>
    </message>
    <message>
      <source>Direction</source>
      <translation>方向</translation>
    </message>
    <message>
      <source>Type</source>
      <translation>类型</translation>
    </message>
    <message>
      <source>Length</source>
      <translation>长度</translation>
    </message>
    <message>
      <source>Detail</source>
      <translation>详细信息</translation>
    </message>
    <message>
      <source>Clear all packages.</source>
      <translation>清除所有数据包.</translation>
    </message>
    <message>
      <source>Scroll to bottom.</source>
      <translation>滚动到底部.</translation>
    </message>
    <message>
      <source>Save packages.</source>
      <translation>保存数据包.</translation>
    </message>
    <message>
      <source>Package log stopped, can not write %1: %2</source>
      <translation>数据包日志已停止,无法写入 %1: %2</translation>
    </message>
    <message>
      <source>Can not write %1: %2</source>
      <translation>无法写入 %1: %2</translation>
    </message>
    <message>
      <source>%1 messages not shown</source>
      <translation>%1 条消息未显示</translation>
    </message>
  </context>
  <context>
    <name>PlotsOptDlg</name>
    <message>
      <source>Use</source>
      <translation>使用</translation>
    </message>
    <message>
      <source>Reference</source>
      <translation>参考值</translation>
    </message>
    <message>
      <source>Range</source>
      <translation>范围</translation>
    </message>
    <message>
      <source>Latitude:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>m</source>
      <translation>米</translation>
    </message>
    <message>
      <source>±</source>
      <translation>±</translation>
    </message>
    <message>
      <source>dd.dddddddd°</source>
      <translation>dd.dddddddd°</translation>
    </message>
    <message>
      <source>dd°mm.mmmmmm'</source>
      <translation>dd°mm.mmmmmm'</translation>
    </message>
    <message>
      <source>dd°mm'ss.ssss"</source>
      <translation>dd°mm'ss.ssss"</translation>
    </message>
    <message>
      <source>Longitude:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>Altitude:</source>
      <translation>高度:</translation>
    </message>
    <message>
      <source>Speed:</source>
      <translation>速度:</translation>
    </message>
    <message>
      <source>m/s </source>
      <translation>m/s </translation>
    </message>
    <message>
      <source>km/h</source>
      <translation>km/h</translation>
    </message>
    <message>
      <source>knot</source>
      <translation>节</translation>
    </message>
    <message>
      <source>Bearing:</source>
      <translation>航向:</translation>
    </message>
    <message>
      <source>°</source>
      <translation>°</translation>
    </message>
    <message>
      <source>0° ~ 360°</source>
      <translation>0° ~ 360°</translation>
    </message>
    <message>
      <source>-180° ~ 180°</source>
      <translation>-180° ~ 180°</translation>
    </message>
    <message>
      <source>Reset To Default</source>
      <translation>恢复默认</translation>
    </message>
    <message>
      <source>Plots Options</source>
      <translation>曲线图选项</translation>
    </message>
  </context>
  <context>
    <name>PlotsView</name>
    <message>
      <source>Latitude</source>
      <translation>纬度</translation>
    </message>
    <message>
      <source>Longitude</source>
      <translation>经度</translation>
    </message>
    <message>
      <source>Altitude</source>
      <translation>高度</translation>
    </message>
    <message>
      <source>FixQuality</source>
      <translation>定位质量</translation>
    </message>
    <message>
      <source>Speed</source>
      <translation>速度</translation>
    </message>
    <message>
      <source>Bearing</source>
      <translation>航向</translation>
    </message>
    <message>
      <source>Plots View</source>
      <translation>曲线图</translation>
    </message>
    <message>
      <source>Reset plots.</source>
      <translation>清除曲线。</translation>
    </message>
    <message>
      <source>Reset</source>
      <translation>清除</translation>
    </message>
    <message>
      <source>Plot</source>
      <translation>曲线</translation>
    </message>
    <message>
      <source>Reset All Plots</source>
      <translation>清除所有曲线</translation>
    </message>
    <message>
      <source>Reset All Plots and Time</source>
      <translation>清除所有曲线和时间</translation>
    </message>
    <message>
      <source>Plots options.</source>
      <translation>曲线选项。</translation>
    </message>
  </context>
  <context>
    <name>RebootTestOptionDialog</name>
    <message>
      <source>Common settings:</source>
      <translation>通用设置:</translation>
    </message>
    <message>
      <source>Test Count:</source>
      <translation>测试次数:</translation>
    </message>
    <message>
      <source>Max test count.</source>
      <translation>最大测试次数。</translation>
    </message>
    <message>
      <source>Min Holding:</source>
      <translation>最短保持:</translation>
    </message>
    <message>
      <source>s</source>
      <translation>秒</translation>
    </message>
    <message>
      <source>GNSS receiver's min holding duration between fix and next reboot.</source>
      <translation>GNSS 接收机从定位到下次重启之间的最短保持时间。</translation>
    </message>
    <message>
      <source>Test Timeout:</source>
      <translation>测试超时:</translation>
    </message>
    <message>
      <source>Max Holding:</source>
      <translation>最长保持:</translation>
    </message>
    <message>
      <source>GNSS receiver's max holding duration between fix and next reboot.</source>
      <translation>GNSS 接收机从定位到下次重启之间的最长保持时间。</translation>
    </message>
    <message>
      <source>Auto Config:</source>
      <translation>自动配置:</translation>
    </message>
    <message>
      <source>If x &gt; 0, send the message in ConfigureView at time x.</source>
      <translation>若 x &gt; 0,在第 x 秒发送配置视图中的消息。</translation>
    </message>
    <message>
      <source>AGNSS</source>
      <translation>AGNSS</translation>
    </message>
    <message>
      <source>Ask AGNSS, needs AGnssView opened.</source>
      <translation>请求 AGNSS,需要打开 AGNSS 视图。</translation>
    </message>
    <message>
      <source>Boot Mode:</source>
      <translation>启动模式:</translation>
    </message>
    <message>
      <source>Hot</source>
      <translation>热启动</translation>
    </message>
    <message>
      <source>Cold</source>
      <translation>冷启动</translation>
    </message>
    <message>
      <source>User define</source>
      <translation>用户自定义</translation>
    </message>
    <message>
      <source>Custom Msg:</source>
      <translation>自定义消息:</translation>
    </message>
    <message>
      <source>User defined reboot message.&lt;br/&gt;Support both NMEA and HEX format.&lt;br/&gt;For NMEA format auto add $ and CR LF.</source>
      <translation>用户自定义重启消息。&lt;br/&gt;支持 NMEA 和十六进制格式。&lt;br/&gt;NMEA 格式自动添加 $ 和 CR LF。</translation>
    </message>
    <message>
      <source>Time Ploy:</source>
      <translation>计时策略:</translation>
    </message>
    <message>
      <source>Reboot Cmd Time</source>
      <translation>重启命令时刻</translation>
    </message>
    <message>
      <source>Keyword Time</source>
      <translation>关键字时刻</translation>
    </message>
    <message>
      <source>Reboot protection time.</source>
      <translation>重启保护时间。</translation>
    </message>
    <message>
      <source>Reboot keywords, split by ','.</source>
      <translation>重启关键字,以 ',' 分隔。</translation>
    </message>
    <message>
      <source>Accuracy test settings:</source>
      <translation>精度测试设置:</translation>
    </message>
    <message>
      <source>Mode:</source>
      <translation>模式:</translation>
    </message>
    <message>
      <source>2D</source>
      <translation>2D</translation>
    </message>
    <message>
      <source>3D</source>
      <translation>3D</translation>
    </message>
    <message>
      <source>Altitude</source>
      <translation>高度</translation>
    </message>
    <message>
      <source>Fix error:</source>
      <translation>定位误差:</translation>
    </message>
    <message>
      <source>Format:</source>
      <translation>格式:</translation>
    </message>
    <message>
      <source>Format of latitude and longitude.</source>
      <translation>经纬度格式。</translation>
    </message>
    <message>
      <source>dd.dddddddd°</source>
      <translation>dd.dddddddd°</translation>
    </message>
    <message>
      <source>dd°mm.mmmmmm'</source>
      <translation>dd°mm.mmmmmm'</translation>
    </message>
    <message>
      <source>dd°mm'ss.ssss"</source>
      <translation>dd°mm'ss.ssss"</translation>
    </message>
    <message>
      <source>Latitude:</source>
      <translation>纬度:</translation>
    </message>
    <message>
      <source>Longitude:</source>
      <translation>经度:</translation>
    </message>
    <message>
      <source>Altitude:</source>
      <translation>高度:</translation>
    </message>
    <message>
      <source>CCSIR,BDS,HOT</source>
      <translation>CCSIR,北斗,热启动</translation>
    </message>
    <message>
      <source>CCSIR,GPS,HOT</source>
      <translation>CCSIR,GPS,热启动</translation>
    </message>
    <message>
      <source>CCSIR,GPS+BDS,HOT</source>
      <translation>CCSIR,GPS+北斗,热启动</translation>
    </message>
    <message>
      <source>CCSIR,BDS,COLD</source>
      <translation>CCSIR,北斗,冷启动</translation>
    </message>
    <message>
      <source>CCSIR,GPS,COLD</source>
      <translation>CCSIR,GPS,冷启动</translation>
    </message>
    <message>
      <source>CCSIR,GPS+BDS,COLD</source>
      <translation>CCSIR,GPS+北斗,冷启动</translation>
    </message>
    <message>
      <source>Test option</source>
      <translation>测试选项</translation>
    </message>
    <message>
      <source>History</source>
      <translation>历史</translation>
    </message>
    <message>
      <source>Remove history</source>
      <translation>清除历史</translation>
    </message>
  </context>
  <context>
    <name>RebootTestView</name>
    <message>
      <source>Form</source>
      <translation>表单</translation>
    </message>
    <message>
      <source>Test</source>
      <translation>测试</translation>
    </message>
    <message>
      <source>Reboot Test View</source>
      <translation>重启测试视图</translation>
    </message>
    <message>
      <source>Start/Stop test</source>
      <translation>开始/停止测试</translation>
    </message>
    <message>
      <source>Copy table contains as CSV format to clipboard</source>
      <translation>将表格内容以 CSV 格式复制到剪贴板</translation>
    </message>
    <message>
      <source>Setup test options</source>
      <translation>设置测试选项</translation>
    </message>
    <message>
      <source>Reboot</source>
      <translation>重启</translation>
    </message>
    <message>
      <source>Runtime(s)</source>
      <translation>运行时间(秒)</translation>
    </message>
    <message>
      <source>Fix time</source>
      <translation>定位时间</translation>
    </message>
    <message>
      <source>Fix cost(s)</source>
      <translation>定位耗时(秒)</translation>
    </message>
    <message>
      <source>FF error(m)</source>
      <translation>首次定位误差(米)</translation>
    </message>
    <message>
      <source>Acc fix time</source>
      <translation>精确定位时间</translation>
    </message>
    <message>
      <source>Acc fix cost(s)</source>
      <translation>精确定位耗时(秒)</translation>
    </message>
    <message>
      <source>Fix error(m)</source>
      <translation>定位误差(米)</translation>
    </message>
    <message>
      <source>Hot</source>
      <translation>热启动</translation>
    </message>
    <message>
      <source>Cold</source>
      <translation>冷启动</translation>
    </message>
    <message>
      <source>User</source>
      <translation>用户</translation>
    </message>
    <message>
      <source>%1 (%2).</source>
      <translation>%1 (%2).</translation>
    </message>
    <message>
      <source>%1</source>
      <translation>%1</translation>
    </message>
    <message>
      <source>User abort test loop.</source>
      <translation>用户中止测试循环。</translation>
    </message>
    <message>
      <source>Test loop finished.</source>
      <translation>测试循环完成。</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>停止</translation>
    </message>
    <message>
      <source>Can not test while serialport is closed.</source>
      <translation>串口关闭时无法测试。</translation>
    </message>
    <message>
      <source>Port closed: reboot command not sent.</source>
      <translation>端口已关闭: 重启命令未发送。</translation>
    </message>
    <message>
      <source>Connecting to the receiver server: reboot command not sent.</source>
      <translation>正在连接接收机服务器：重启命令未发送。</translation>
    </message>
  </context>
  <context>
    <name>SeekReplayDialog</name>
    <message>
      <source>Seek replay file</source>
      <translation>定位回放文件</translation>
    </message>
    <message>
      <source>Seek Token:</source>
      <translation>定位关键字:</translation>
    </message>
  </context>
  <context>
    <name>SetTagDlg</name>
    <message>
      <source>Set Tag</source>
      <translation>设置标签</translation>
    </message>
    <message>
      <source>Tag:</source>
      <translation>标签:</translation>
    </message>
  </context>
  <context>
    <name>StatisticsPanel</name>
    <message>
      <source>Source:</source>
      <translation>数据源:</translation>
    </message>
    <message>
      <source>Reset</source>
      <translation>重置</translation>
    </message>
    <message>
      <source>Re Calculate</source>
      <translation>重新计算</translation>
    </message>
    <message>
      <source>Min:</source>
      <translation>最小值:</translation>
    </message>
    <message>
      <source>Max:</source>
      <translation>最大值:</translation>
    </message>
    <message>
      <source>Mean:</source>
      <translation>均值:</translation>
    </message>
    <message>
      <source>Med:</source>
      <translation>中位数:</translation>
    </message>
    <message>
      <source>Sd:</source>
      <translation>标准差:</translation>
    </message>
    <message>
      <source>ADEV:</source>
      <translation>阿伦偏差:</translation>
    </message>
    <message>
      <source>R95:</source>
      <translation>95%分位:</translation>
    </message>
    <message>
      <source>Polar:</source>
      <translation>极差:</translation>
    </message>
    <message>
      <source>Count:</source>
      <translation>个数:</translation>
    </message>
    <message>
      <source>Just calculated</source>
      <translation>刚刚计算</translation>
    </message>
    <message>
      <source>Data expired</source>
      <translation>数据已过期</translation>
    </message>
  </context>
  <context>
    <name>StatusLog</name>
    <message>
      <source>Status log stopped, can not write %1: %2</source>
      <translation>状态日志已停止,无法写入 %1: %2</translation>
    </message>
    <message>
      <source>Status log off, can not open %1: %2</source>
      <translation>状态日志已关闭, 无法打开 %1: %2</translation>
    </message>
    <message>
      <source>not a file</source>
      <translation>不是文件</translation>
    </message>
  </context>
  <context>
    <name>TesselView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>Tessel View</source>
      <translation>航向视图</translation>
    </message>
    <message>
      <source>Fix</source>
      <translation>固定解</translation>
    </message>
    <message>
      <source>Float</source>
      <translation>浮点解</translation>
    </message>
    <message>
      <source>Invalid</source>
      <translation>无效</translation>
    </message>
  </context>
  <context>
    <name>WNRollOverView</name>
    <message>
      <source>Form</source>
      <translation>窗体</translation>
    </message>
    <message>
      <source>Setup</source>
      <translation>设置</translation>
    </message>
    <message>
      <source>Test</source>
      <translation>测试</translation>
    </message>
    <message>
      <source>1. After SETUP, shutdown at least 1 seconds before TEST.</source>
      <translation>1. 设置后,请断电至少 1 秒再测试。</translation>
    </message>
    <message>
      <source>&amp;Setup</source>
      <translation>设置(&amp;S)</translation>
    </message>
    <message>
      <source>S</source>
      <translation>S</translation>
    </message>
    <message>
      <source>&amp;Test</source>
      <translation>测试(&amp;T)</translation>
    </message>
    <message>
      <source>T</source>
      <translation>T</translation>
    </message>
    <message>
      <source>WN Roll Over Test View</source>
      <translation>周数翻转测试视图</translation>
    </message>
    <message>
      <source>2. Current WNRollOver is %1, need change at %2.</source>
      <translation>2. 当前周数翻转基准为 %1,需在 %2 更改。</translation>
    </message>
    <message>
      <source>WNRollOver=%1</source>
      <translation>周数翻转基准=%1</translation>
    </message>
    <message>
      <source>Timeout.</source>
      <translation>超时。</translation>
    </message>
    <message>
      <source>Port closed: command not sent.</source>
      <translation>端口已关闭: 命令未发送。</translation>
    </message>
    <message>
      <source>Server closed: command not sent.</source>
      <translation>服务器已关闭：命令未发送。</translation>
    </message>
    <message>
      <source>Server lost: command not sent.</source>
      <translation>服务器连接中断：命令未发送。</translation>
    </message>
    <message>
      <source>Server refused: command not sent.</source>
      <translation>服务器拒绝连接：命令未发送。</translation>
    </message>
    <message>
      <source>Server not found: command not sent.</source>
      <translation>找不到服务器：命令未发送。</translation>
    </message>
    <message>
      <source>Server unreachable: command not sent.</source>
      <translation>无法连接服务器：命令未发送。</translation>
    </message>
    <message>
      <source>Connecting to server: command not sent.</source>
      <translation>正在连接服务器：命令未发送。</translation>
    </message>
  </context>
  <context>
    <name>WholeFileWriter</name>
    <message>
      <source>no file name</source>
      <translation>没有文件名</translation>
    </message>
    <message>
      <source>not a regular file</source>
      <translation>不是普通文件</translation>
    </message>
    <message>
      <source>not open</source>
      <translation>未打开</translation>
    </message>
    <message>
      <source>it is a link owned by another user.</source>
      <translation>它是属于其他用户的链接。</translation>
    </message>
    <message>
      <source>unknown error</source>
      <translation>未知错误</translation>
    </message>
    <message>
      <source>Can not write %1: %2</source>
      <translation>无法写入 %1: %2</translation>
    </message>
    <message>
      <source>the files of a set must share a folder</source>
      <translation>一组文件必须位于同一文件夹</translation>
    </message>
  </context>
  <context>
    <name>WrapCntDlg</name>
    <message>
      <source>Set Wrap Count</source>
      <translation>设置换行数</translation>
    </message>
    <message>
      <source>Wrap Count:</source>
      <translation>换行数：</translation>
    </message>
  </context>
  <context>
    <name>ubf_section_table</name>
    <message>
      <source>The file is good.</source>
      <translation>文件完好。</translation>
    </message>
    <message>
      <source>Not a UBF file: no "VQ" at its start.</source>
      <translation>不是 UBF 文件：开头没有“VQ”。</translation>
    </message>
    <message>
      <source>Section %1: the header is cut short.</source>
      <translation>第 %1 段：文件头不完整。</translation>
    </message>
    <message>
      <source>Section %1: the header size is below 256.</source>
      <translation>第 %1 段：文件头大小小于 256。</translation>
    </message>
    <message>
      <source>Section %1: the length is below 5.</source>
      <translation>第 %1 段：长度小于 5。</translation>
    </message>
    <message>
      <source>Section %1: more than 32767 packages.</source>
      <translation>第 %1 段：超过 32767 个数据包。</translation>
    </message>
    <message>
      <source>Section %1: the image runs past the end of the file.</source>
      <translation>第 %1 段：镜像超出文件末尾。</translation>
    </message>
    <message>
      <source>Section %1: the image fails its CRC-32.</source>
      <translation>第 %1 段：镜像 CRC-32 校验失败。</translation>
    </message>
    <message>
      <source>Section %1: the image is too short for its chip.</source>
      <translation>第 %1 段：镜像太短，缺少芯片字段。</translation>
    </message>
    <message>
      <source>The file holds nothing to send.</source>
      <translation>文件中没有可发送的内容。</translation>
    </message>
    <message>
      <source>Not enough memory for the file.</source>
      <translation>内存不足，无法载入文件。</translation>
    </message>
    <message>
      <source>The file can not be opened.</source>
      <translation>无法打开该文件。</translation>
    </message>
    <message>
      <source>The file is larger than a UBF file can be.</source>
      <translation>该文件超过了 UBF 文件可能的最大大小。</translation>
    </message>
  </context>
</TS>
