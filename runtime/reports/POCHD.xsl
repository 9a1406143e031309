<?xml version="1.0" encoding="UTF-8"?>
<!-- The contingency report, one letter page per CtgRptpg, a form to fill in
     by hand: each element's row is the number in its name (mln09 .. mln57
     one list each) and its column the letter after it (a permit holder,
     e publication number or permit, b pieces, c postage, d Job ID,
     f eInduction, g list number). The placeholders "zxzxzx" and "xyxyxy"
     print as lines to write the reason and the ticket on. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform"
                xmlns:fo="http://www.w3.org/1999/XSL/Format">
  <xsl:output method="xml" encoding="UTF-8" indent="yes"/>

  <xsl:template match="/CtgRptpgs">
    <fo:root>
      <fo:layout-master-set>
        <fo:simple-page-master master-name="contingency" page-width="8.5in" page-height="11in">
          <fo:region-body margin="0.5in"/>
        </fo:simple-page-master>
      </fo:layout-master-set>
      <fo:page-sequence master-reference="contingency">
        <xsl:apply-templates select="CtgRptpg"/>
      </fo:page-sequence>
    </fo:root>
  </xsl:template>

  <xsl:template match="CtgRptpg">
    <fo:flow flow-name="xsl-region-body">
      <xsl:for-each select="*">
        <xsl:variable name="row" select="number(substring(name(), 4, 2))"/>
        <xsl:variable name="column" select="substring(name(), 6, 1)"/>
        <xsl:variable name="text">
          <xsl:choose>
            <xsl:when test=". = 'zxzxzx' or . = 'xyxyxy'">______________________</xsl:when>
            <xsl:otherwise><xsl:value-of select="."/></xsl:otherwise>
          </xsl:choose>
        </xsl:variable>
        <xsl:call-template name="line">
          <xsl:with-param name="text" select="$text"/>
          <xsl:with-param name="top" select="($row - 1) * 0.17"/>
          <xsl:with-param name="left" select="number(translate($column, 'aebcdfg', '0123456')) * 1.05"/>
          <xsl:with-param name="size" select="8 + 4 * number($row = 1)"/>
        </xsl:call-template>
      </xsl:for-each>
    </fo:flow>
  </xsl:template>

  <!-- One line in a block container of its own, `top` and `left` in inches,
       `size` in points; nothing for a blank element. -->
  <xsl:template name="line">
    <xsl:param name="text"/>
    <xsl:param name="top"/>
    <xsl:param name="left"/>
    <xsl:param name="size"/>
    <xsl:if test="normalize-space($text) != ''">
      <fo:block-container left="{$left}in" top="{$top}in" width="{7.5 - $left}in" height="{$size * 1.3 div 72}in">
        <fo:block font-family="Liberation Sans" font-size="{$size}pt"><xsl:value-of select="normalize-space($text)"/></fo:block>
      </fo:block-container>
    </xsl:if>
  </xsl:template>
</xsl:stylesheet>
